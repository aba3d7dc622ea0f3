#!/bin/sh
# End to end in a real X server: a file another program replaced is not overwritten by Ctrl+S
# until the user says Yes (Return takes the default, No), and a hard-linked file stays one file.
# Usage: changed-and-linked.sh <path-to-tyloran>
set -eu
editor=$(readlink -f "$1")
. "$(dirname "$0")/x-session.sh"

bytes_are() { [ "$(od -An -tx1 "$1")" = "$(printf "$2" | od -An -tx1)" ]; }
start_editor() {
    "$editor" "$1" 2>>"$work/editor.log" &
    editor_pid=$!
    window=$(timeout 30 xdotool search --sync --name "^$1 - Tyloran\$" | head -n 1) ||
        fail "the window titled '$1 - Tyloran' did not appear"
    xdotool windowfocus --sync "$window"
}
wait_for_changed_question() {
    box=$(timeout 30 xdotool search --sync --name '^File Changed$' | head -n 1) ||
        fail "Save did not ask about the changed file"
}
answer_changed_question() {
    # Mapped is not yet focused: under load a key sent at once reaches the main window.
    xdotool windowfocus --sync "$box"
    xdotool key "$1"
    asked() { xdotool search --name '^File Changed$'; }
    gone() { ! asked; }
    wait_for 100 gone || fail "the question stayed after $1"
}
quit_editor() {
    xdotool windowfocus --sync "$window"
    xdotool key F4
    ended() { ! kill -0 "$editor_pid" 2>/dev/null; }
    wait_for 100 ended || fail "the editor did not quit on F4"
    editor_pid=""
}

cd "$work"
printf 'first\n' >a.txt
start_editor a.txt
xdotool type --delay 20 'mine '
printf 'theirs\n' >a.new && mv a.new a.txt
xdotool key ctrl+s
wait_for_changed_question
answer_changed_question Return
# With no window manager the focus falls to the root window as the box goes: hand it back.
# The editor takes the next key only when the handler that asked has ended, so a save after
# No, however late, has happened by the time that Ctrl+S asks again.
xdotool windowfocus --sync "$window"
xdotool key ctrl+s
wait_for_changed_question
bytes_are a.txt 'theirs\n' || fail "No overwrote the other program's file: $(od -An -tx1 a.txt)"
answer_changed_question alt+y
wait_for 100 bytes_are a.txt 'mine first\n' || fail "Yes did not save: $(od -An -tx1 a.txt)"
quit_editor

printf 'linked\n' >b.txt
ln b.txt b-other.txt
start_editor b.txt
xdotool type --delay 20 'more '
xdotool key ctrl+s
wait_for 100 bytes_are b-other.txt 'more linked\n' ||
    fail "the other name kept $(od -An -tx1 b-other.txt)"
[ "$(stat -c %i b.txt)" = "$(stat -c %i b-other.txt)" ] || fail "the names are two files now"
quit_editor
[ -z "$(ls -A "$XDG_CACHE_HOME/Tyloran" 2>/dev/null)" ] || fail "a backup copy was left behind"
echo "PASS: the changed file was kept on No and saved on Yes; the hard link stayed one file"
