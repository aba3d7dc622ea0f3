#!/bin/sh
# End to end in a real X server: type into a file's text, kill the editor with SIGKILL a pause
# later, start it again, take the offer of the unsaved changes with Return, save with Ctrl+S
# and check the bytes on disk; nothing of the record is left after the save and F4.
# Usage: recover-after-kill.sh <path-to-tyloran> [screenshot.png]
set -eu
editor=$(readlink -f "$1")
shot=${2:-}
. "$(dirname "$0")/x-session.sh"

printf 'hello\r\nworld\r\n' >"$work/a.txt"
cd "$work"
"$editor" a.txt 2>"$work/editor.log" &
editor_pid=$!
window=$(timeout 30 xdotool search --sync --name '^a\.txt - Tyloran$' | head -n 1) ||
    fail "the window titled 'a.txt - Tyloran' did not appear"
xdotool windowfocus --sync "$window"
xdotool type --delay 20 'kept '
sleep 1.5
kill -9 "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=""
records="$XDG_STATE_HOME/Tyloran/recovery"
ls "$records"/*.tyr >/dev/null 2>&1 || fail "no recovery record in $records"
[ "$(od -An -tx1 a.txt)" = "$(printf 'hello\r\nworld\r\n' | od -An -tx1)" ] ||
    fail "the file changed before any save"

"$editor" 2>>"$work/editor.log" &
editor_pid=$!
offer=$(timeout 30 xdotool search --sync --name '^Recover Document$' | head -n 1) ||
    fail "the recovery offer did not appear"
[ -n "$shot" ] && import -window root "$shot"
xdotool windowfocus --sync "$offer"
xdotool key Return
window=$(timeout 30 xdotool search --sync --name '^a\.txt - Tyloran$' | head -n 1) ||
    fail "the recovered document's window did not appear"
xdotool windowfocus --sync "$window"
xdotool key ctrl+s
expected=$(printf 'kept hello\r\nworld\r\n' | od -An -tx1)
has_expected() { [ "$(od -An -tx1 "$work/a.txt")" = "$expected" ]; }
wait_for 100 has_expected || fail "saved bytes are $(od -An -tx1 "$work/a.txt")"
no_records() { ! ls "$records"/*.tyr >/dev/null 2>&1; }
wait_for 50 no_records || fail "a record is left after the save: $(ls -a "$records")"

xdotool key F4
ended() { ! kill -0 "$editor_pid" 2>/dev/null; }
wait_for 100 ended || fail "the editor did not quit on F4"
wait "$editor_pid" || fail "the editor exited with status $?"
editor_pid=""
echo "PASS: killed, recovered with Return, saved with Ctrl+S"
