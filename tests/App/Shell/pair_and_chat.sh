#!/usr/bin/env bash
# The real executable end to end, as a new user would meet it: on a virtual display, with a home
# folder, preferences, session bus and keyring of its own, zuvex starts on the pairing screen with
# the test console's address filled in, signs in with the password the console printed (typed
# into the screen) and the second factor it asks for next, then the user opens a project, its folder of working agents and a chat from
# the sidebar, and the chat's rows show in the work area; with a draft typed into the chat, the
# user opens the project's explorer window and quits from it with Ctrl+Q: the application ends
# with the tab and the draft saved. Every wait polls; each step is checked in the console's
# request log, on a grab of the screen or in the saved preferences, kept when the test fails.
set -euo pipefail
app=$1 console=$2 grab=$3

if ! command -v Xvfb >/dev/null; then
  echo "SKIPPED: Xvfb is not installed, so there is no display to start zuvex on (scripts/deps installs it)"
  exit 77
fi
for tool in xdotool jq dbus-daemon dbus-send gnome-keyring-daemon; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps installs it)"; exit 1; }
done

work=$(mktemp -d)
pids=()
ok=false
finish() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if $ok; then rm -rf "$work"; else echo "kept for a look: $work (grabs *.png, zuvex.log, console.txt)"; fi
}
trap finish EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/zuvex" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM

fail() { echo "FAILED: $*"; exit 1; }
# until SECONDS WHAT COMMAND...: polls COMMAND every 0.2 s.
until_true() {
  local seconds=$1 what=$2
  shift 2
  for ((n = 0; n < seconds * 5; n++)); do
    "$@" && return 0
    kill -0 "$watched" 2>/dev/null || fail "$watched_name ended while waiting for $what"
    sleep 0.2
  done
  fail "no $what within $seconds s"
}
file_has() { [[ -s $1 ]] && grep -q "$2" "$1"; }
# A request the console saw, as its log prints it ("GET /api/projects").
seen() { grep -qxF "request: $1" "$work/console.txt"; }
# The share of ink, per mille, in a rectangle of the window (x y width height), grabbed as NAME.
ink() { "$grab" "$work/$1.png" $((X + $2)) $((Y + $3)) "$4" "$5" | sed -n 's/^ink: \([0-9.]*\).*/\1/p'; }
ink_above() { awk -v a="$(ink "$1" "$2" "$3" "$4" "$5")" -v b="$6" 'BEGIN { exit !(a > b) }'; }

# The test console of the demo, with its request log and a second factor.
otp=246810
"$console" --demo --otp "$otp" --log >"$work/console.txt" &
pids+=($!)
watched=$! watched_name=console
until_true 60 "console address" file_has "$work/console.txt" '^password: '
address=$(sed -n 's/^address: //p' "$work/console.txt")
password=$(sed -n 's/^password: //p' "$work/console.txt")
grep -qxF "second factor: $otp" "$work/console.txt" || fail "the console did not print its second factor"
# Where the pairing screen keeps the address it was given.
jq -n --arg address "$address" '{"zuvex.address": $address}' >"$XDG_CONFIG_HOME/zuvex/preferences.json"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
watched=$! watched_name=Xvfb
until_true 60 "virtual display" file_has "$work/display" '[0-9]'
export DISPLAY=:$(head -n 1 "$work/display")

dbus-daemon --session --nofork --print-address=4 4>"$work/bus" 2>/dev/null &
pids+=($!)
watched=$! watched_name=dbus-daemon
until_true 60 "session bus" file_has "$work/bus" 'unix:'
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
# A login keyring unlocked with a password of its own, so that no prompt asks for one.
printf 'e2e-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
pids+=($!)
watched=$! watched_name=gnome-keyring-daemon
secrets_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
until_true 60 "keyring on the session bus" secrets_up

QT_QPA_PLATFORM=xcb "$app" >"$work/zuvex.log" 2>&1 &
pids+=($!)
zuvex=$!
watched=$! watched_name=zuvex

window=
find_window() { window=$(xdotool search --onlyvisible --class zuvex 2>/dev/null | head -n 1); [[ -n $window ]]; }
until_true 60 "zuvex window" find_window
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WIDTH x $HEIGHT at $X,$Y"

# The pairing screen checks the filled-in address at once.
until_true 60 "check of the filled-in address" seen "GET /api/identity"
# The address is filled in, so the focus waits in the password field.
xdotool windowfocus --sync "$window"
xdotool type --delay 20 "$password"
typed=$(ink typed 0 0 "$WIDTH" "$HEIGHT")
xdotool key Return
until_true 60 "sign-in" seen "POST /api/login"
# The console asks for the code; the screen's code step takes the six digits and sends them itself.
# Shown once the window differs from the typed password and holds still between two looks.
last=
code_step() {
  local now
  now=$(ink step 0 0 "$WIDTH" "$HEIGHT")
  [[ $now != "$typed" && $now == "$last" ]] && return 0
  last=$now
  return 1
}
until_true 60 "code step" code_step
logins() { [[ $(grep -cxF "request: POST /api/login" "$work/console.txt") -ge $1 ]]; }
xdotool type --delay 60 "$otp"
until_true 60 "sign-in with the code" logins 2
# Paired: the main window refreshes the store and shows the projects in the sidebar.
until_true 60 "projects read after pairing" seen "GET /api/usage"
# Nothing is open yet: above the placeholder the work area is empty.
ink_above before 320 120 840 200 5 && fail "the work area shows something before any chat is open (before.png)"
until_true 60 "projects in the sidebar" ink_above sidebar 12 113 276 60 20

xdotool mousemove $((X + 150)) $((Y + 135)) click 1
until_true 60 "project page" seen "GET /api/projects/zuvex/folders"
# The second folder, the working agents, holds the chats without a folder.
xdotool mousemove $((X + 150)) $((Y + 318)) click 1
until_true 60 "folder's chats in the sidebar" ink_above folder 12 145 276 90 20
xdotool mousemove $((X + 150)) $((Y + 190)) click 1
until_true 60 "chat's live stream" seen "WS /ws/session/s-login"
xdotool mousemove $((X + 700)) $((Y + HEIGHT - 20))
# The chat's rows fill the upper part of the work area, where the placeholder left it empty.
until_true 60 "chat rows in the work area" ink_above rows 320 120 840 200 20
"$grab" "$work/window.png" "$X" "$Y" "$WIDTH" "$HEIGHT" >/dev/null
# The open tab reached the console's saved tab sets.
until_true 60 "tab set published" seen "PUT /api/workspace/tabs"
grep -q "publishing the tab set failed" "$work/zuvex.log" && fail "the console refused the tab set (zuvex.log)"
echo "paired through the pairing screen with the second factor, opened a chat from the sidebar, its rows are shown"

# A draft in the chat's composer.
prefs=$XDG_CONFIG_HOME/zuvex/preferences.json
xdotool mousemove $((X + 700)) $((Y + HEIGHT - 70)) click 1
sleep 0.3
xdotool type --delay 20 "draft kept"
until_true 60 "draft stored" file_has "$prefs" 'zuvex.draft.s-login'
# Back to the project page, and its explorer window from the row "Структура и история".
xdotool mousemove $((X + 55)) $((Y + 88)) click 1
explorer=
open_explorer() {
  explorer=$(xdotool search --onlyvisible --name "структура и история" 2>/dev/null | head -n 1)
  [[ -n $explorer ]] && return 0
  xdotool mousemove $((X + 100)) $((Y + 630)) click 1
  return 1
}
until_true 60 "explorer window" open_explorer
xdotool windowfocus --sync "$explorer"
# "Выход" by its key, in the explorer window: the application ends as when its last window closes.
xdotool key ctrl+q
watched=${pids[0]} watched_name=console
# Ended, though not reaped yet (a zombie still answers kill -0).
ended() { local state; state=$(ps -o stat= -p "$zuvex" 2>/dev/null || true); [[ -z $state || $state == Z* ]]; }
until_true 30 "end of zuvex after Ctrl+Q in the explorer window" ended
status=0
wait "$zuvex" || status=$?
[[ $status -eq 0 ]] || fail "zuvex ended with status $status (zuvex.log)"
jq -r '."zuvex.tabs"."$bytes"' "$prefs" | base64 -d | jq -e 'map(.id) == ["s-login"]' >/dev/null \
  || fail "the open tab was not saved ($prefs)"
[[ $(jq -r '."zuvex.draft.s-login"' "$prefs") == "draft kept" ]] || fail "the chat's draft was not saved ($prefs)"
echo "quit with Ctrl+Q from the explorer window, the tab and the draft saved"
ok=true
