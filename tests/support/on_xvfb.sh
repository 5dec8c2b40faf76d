#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, which ends with it.
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
  echo "SKIPPED: Xvfb is not installed, so there is no display (scripts/deps installs it)"
  exit 77
fi
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for ((n = 0; n < 300; n++)); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
"$@"
