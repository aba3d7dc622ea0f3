#!/bin/sh
# End to end in a real X server: start the editor on a file whose name is not valid UTF-8
# (Latin-1 "café.txt"), beside the file that name shows as (U+FFFD in its place). Type, save
# with Ctrl+S, quit with F4; then start again, reopen it from the recent files and save again.
# Only the named file may change, byte for byte as expected.
# Usage: name-not-utf8.sh <path-to-tyloran>
set -eu
editor=$(readlink -f "$1")
. "$(dirname "$0")/x-session.sh"

name=$(printf 'caf\351.txt')
shown=$(printf 'caf\357\277\275.txt')
printf 'hello\r\nworld\r\n' >"$work/$name"
printf 'beside it\r\n' >"$work/$shown"
sibling=$(od -An -tx1 "$work/$shown")
title="$shown - Tyloran"

# Waits for the editor's window, checks its title and gives it the keyboard.
editor_window() {
    window=$(timeout 30 xdotool search --sync --name ' - Tyloran$' | head -n 1) ||
        fail "no editor window appeared"
    wait_for 100 test "$(xdotool getwindowname "$window")" = "$title" ||
        fail "the window is titled '$(xdotool getwindowname "$window")', not '$title'"
    xdotool windowfocus --sync "$window"
}
saved_as() {
    expected=$(printf "$1" | od -An -tx1)
    has_expected() { [ "$(od -An -tx1 "$work/$name")" = "$expected" ]; }
    wait_for 100 has_expected || fail "saved bytes are $(od -An -tx1 "$work/$name")"
    [ "$(od -An -tx1 "$work/$shown")" = "$sibling" ] || fail "the file beside it changed"
}
quit() {
    xdotool key F4
    ended() { ! kill -0 "$editor_pid" 2>/dev/null; }
    wait_for 100 ended || fail "the editor did not quit on F4"
    wait "$editor_pid" || fail "the editor exited with status $?"
    editor_pid=""
}

cd "$work"
"$editor" "$name" 2>"$work/editor.log" &
editor_pid=$!
editor_window
xdotool type --delay 20 'abc '
xdotool key ctrl+s
saved_as 'abc hello\r\nworld\r\n'
quit

conf="$XDG_CONFIG_HOME/Tyloran/Tyloran.conf"
grep -q "^MRU0=file://$work/caf%E9.txt$" "$conf" || fail "recent files hold $(cat "$conf")"

# The next run reopens it from the File menu's first recent file.
cd /
"$editor" 2>>"$work/editor.log" &
editor_pid=$!
window=$(timeout 30 xdotool search --sync --name '^Untitled - Tyloran$' | head -n 1) ||
    fail "the window titled 'Untitled - Tyloran' did not appear"
xdotool windowfocus --sync "$window"
# The open File menu is a window of its own.
menu_open() { [ "$(xdotool search --onlyvisible --class tyloran | wc -l)" -gt 1 ]; }
xdotool key alt+f
wait_for 100 menu_open || fail "the File menu did not open on Alt+F"
xdotool key 1
editor_window
xdotool type --delay 20 'x'
xdotool key ctrl+s
saved_as 'xabc hello\r\nworld\r\n'
quit
echo "PASS: the file named with byte E9 opened, saved and reopened; the one beside it is untouched"
