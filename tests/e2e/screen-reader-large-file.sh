#!/bin/sh
# End to end on a real accessibility bus, read from outside as a screen reader reads: a file of
# 140 MB opens, is replaced all over, deleted whole and brought back by Undo, while a listener
# hears every text change. One D-Bus message carries at most 128 MiB: no event may carry the
# whole text, and the editor must stay on the desktop, its answers bounded, after each step.
# Usage: screen-reader-large-file.sh <path-to-tyloran>
set -eu
editor=$(readlink -f "$1")
reader="$(cd "$(dirname "$0")" && pwd)/atspi-reader.py"
. "$(dirname "$0")/x-session.sh"

bus_pid=""
listener_pid=""
stop_reader() {
    [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null || true
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
    cleanup
}
trap stop_reader EXIT INT TERM

# A session bus of our own; the accessibility bus starts from it on the first request.
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
    3>"$work/bus.address" 4>"$work/bus.pid"
bus_pid=$(cat "$work/bus.pid")
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:true >/dev/null || fail "the accessibility bus did not start"

/usr/bin/python3 "$reader" listen "$work/heard.log" 2>"$work/listener.log" &
listener_pid=$!
wait_for 100 grep -q '^ready$' "$work/heard.log" || fail "the listener did not start"

yes 'the quick brown fox jumps over the lazy dog 0123456789' | head -c 140000000 >"$work/big.txt"
cd "$work"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$editor" big.txt 2>"$work/editor.log" &
editor_pid=$!

heard_lines() { wc -l <"$work/heard.log"; }
# Waits for a text change heard after line $1 of the log, then for the caret to settle there.
wait_heard_since() {
    changed_since() { tail -n +"$(($1 + 1))" "$work/heard.log" | grep -q '^object:text-changed'; }
    wait_for 600 changed_since "$1" || fail "$2: no text change was heard"
}
# The text area's answers as `count=... caret=... whole=... line=...`; fails when it is gone.
answers() {
    /usr/bin/python3 "$reader" ask 2>>"$work/listener.log" || fail "$1: $(/usr/bin/python3 "$reader" ask)"
}
field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
check() {
    step=$1
    count=$2
    said=$(answers "$step")
    [ "$(field "$said" count)" = "$count" ] || fail "$step: the reader sees $said"
    whole=$(field "$said" whole)
    [ "$whole" -le 1048576 ] || fail "$step: the whole text was answered: $said"
    [ "$count" -eq 0 ] || [ "$whole" -gt 0 ] || fail "$step: no text answered: $said"
    line=$(field "$said" line)
    [ "$line" -le 200 ] || fail "$step: a line of $line characters was answered"
    most=$(awk '/^object:text-changed/ { if ($3 > m) m = $3; if ($4 > m) m = $4 } END { print m + 0 }' \
        "$work/heard.log")
    [ "$most" -le 8192 ] || fail "$step: an event carried $most characters"
    echo "$step: $said, largest event $most characters"
}

before=$(heard_lines)
question=$(timeout 30 xdotool search --sync --name '^Continue Opening$' | head -n 1) ||
    fail "the editor did not ask before opening a large file"
xdotool windowfocus --sync "$question"
xdotool key Return
window=$(timeout 120 xdotool search --sync --name '^big\.txt - Tyloran$' | head -n 1) ||
    fail "the file did not open"
wait_heard_since "$before" "open"
check "open" 140000000

before=$(heard_lines)
xdotool windowfocus --sync "$window"
xdotool key ctrl+F3
dialog=$(timeout 30 xdotool search --sync --name '^Find and Replace$' | head -n 1) ||
    fail "no Find and Replace dialog"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 'fox'
xdotool key Tab Tab
xdotool type --delay 20 'cat'
xdotool key Return
done=$(timeout 120 xdotool search --sync --name '^Replaced All$' | head -n 1) ||
    fail "Replace All did not finish"
xdotool windowfocus --sync "$done"
xdotool key Return
wait_heard_since "$before" "replace all"
check "replace all" 140000000

before=$(heard_lines)
xdotool windowfocus --sync "$window"
xdotool key ctrl+a Delete
wait_heard_since "$before" "select all and delete"
check "select all and delete" 0

before=$(heard_lines)
xdotool key ctrl+z
wait_heard_since "$before" "undo"
check "undo" 140000000

kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended"
peak=$(sed -n 's/^VmHWM:[[:space:]]*//p' "/proc/$editor_pid/status")
echo "PASS: a file of 140 MB opened, replaced, deleted and undone with a screen reader listening;" \
    "the editor peaked at $peak"
