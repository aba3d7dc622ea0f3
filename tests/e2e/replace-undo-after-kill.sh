#!/bin/sh
# End to end in a real X server: type a letter into a file's text, Replace All ignoring case
# (the hits in two cases), Undo it, kill the editor with SIGKILL a pause later, start it again,
# take the offer of the unsaved changes with Return, save with Ctrl+S and check the bytes: the
# text as shown before the kill, each hit back in its own case.
# Usage: replace-undo-after-kill.sh <path-to-tyloran> [screenshot.png]
set -eu
editor=$(readlink -f "$1")
shot=${2:-}
. "$(dirname "$0")/x-session.sh"

lines() {
    i=0
    while [ "$i" -lt 3000 ]; do
        printf 'line %d: a cat and a Cat\n' "$i"
        i=$((i + 1))
    done
}
lines >"$work/a.txt"
{ printf 'x'; lines; } >"$work/expected.txt"
cd "$work"
"$editor" a.txt 2>"$work/editor.log" &
editor_pid=$!
window=$(timeout 30 xdotool search --sync --name '^a\.txt - Tyloran$' | head -n 1) ||
    fail "the window titled 'a.txt - Tyloran' did not appear"
xdotool windowfocus --sync "$window"
xdotool type --delay 20 'x'
xdotool key ctrl+F3
dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^Find and Replace$' | head -n 1) ||
    fail "the Find and Replace dialog did not appear"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 'cat'
xdotool key Tab Tab # past Case sensitive, left off
xdotool type --delay 20 'dog'
xdotool key Return
done_box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Replaced All$' | head -n 1) ||
    fail "Replace All did not say it had finished"
xdotool windowfocus --sync "$done_box"
xdotool key Return
xdotool windowfocus --sync "$window"
xdotool key ctrl+z
sleep 1.5
[ -n "$shot" ] && import -window root "$shot"
kill -9 "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=""
records="$XDG_STATE_HOME/Tyloran/recovery"
ls "$records"/*.tyr >/dev/null 2>&1 || fail "no recovery record in $records"

"$editor" 2>>"$work/editor.log" &
editor_pid=$!
offer=$(timeout 30 xdotool search --sync --name '^Recover Document$' | head -n 1) ||
    fail "the recovery offer did not appear"
xdotool windowfocus --sync "$offer"
xdotool key Return
window=$(timeout 30 xdotool search --sync --name '^a\.txt - Tyloran$' | head -n 1) ||
    fail "the recovered document's window did not appear"
xdotool windowfocus --sync "$window"
xdotool key ctrl+s
saved_as_shown() { cmp -s "$work/a.txt" "$work/expected.txt"; }
wait_for 100 saved_as_shown || fail "the saved text differs: $(cmp "$work/a.txt" "$work/expected.txt")"

xdotool key F4
ended() { ! kill -0 "$editor_pid" 2>/dev/null; }
wait_for 100 ended || fail "the editor did not quit on F4"
wait "$editor_pid" || fail "the editor exited with status $?"
editor_pid=""
echo "PASS: Replace All undone, killed, recovered as shown and saved"
