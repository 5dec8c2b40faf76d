#!/usr/bin/env bash
# Starts the real executable on a virtual display with a home folder of its own and waits until
# its first window is mapped.
set -euo pipefail
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
export XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" & pid=$!
  for _ in $(seq 1 300); do
    # Top-level windows of class zuvex, whatever their titles.
    ids=$(xwininfo -root -children 2>/dev/null | grep -F "(\"zuvex\" \"zuvex\")" | awk "{print \$1}")
    if for id in $ids; do xwininfo -id "$id"; done 2>/dev/null | grep -q "Map State: IsViewable"; then
      echo "first window is shown"
      # Window titles are as the windows set them: no application name appended by the toolkit.
      if xwininfo -root -children 2>/dev/null | grep -F "(\"zuvex\" \"zuvex\")" | grep -q -F "Zuvex\":"; then
        echo "a window title ends in the application name"; kill "$pid"; exit 1
      fi
      kill "$pid"; wait "$pid" 2>/dev/null || true
      exit 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then echo "zuvex ended before showing a window"; exit 1; fi
    sleep 0.1
  done
  echo "no window within 30 s"; kill "$pid"; exit 1' first_window "$app"
