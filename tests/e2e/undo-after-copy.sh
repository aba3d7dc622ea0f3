#!/bin/sh
# End to end in a real X server, where copying also offers the text to other programs: typing
# stays undoable after a copy; a selection is offered as the primary selection, and a middle
# click pastes the primary selection where it clicks. Each step is checked through the bytes
# Ctrl+S saves.
# Usage: undo-after-copy.sh <path-to-tyloran>
set -eu
editor=$(readlink -f "$1")
. "$(dirname "$0")/x-session.sh"

printf 'hello\r\nworld\r\n' >"$work/a.txt"
cd "$work"
"$editor" a.txt 2>"$work/editor.log" &
editor_pid=$!

window=$(timeout 30 xdotool search --sync --name '^a\.txt - Tyloran$' | head -n 1) ||
    fail "the window titled 'a.txt - Tyloran' did not appear"
xdotool windowfocus --sync "$window"

saved_is() {
    expected=$(printf "$1" | od -An -tx1)
    has_expected() { [ "$(od -An -tx1 "$work/a.txt")" = "$expected" ]; }
    wait_for 100 has_expected || fail "$2: saved bytes are $(od -An -tx1 "$work/a.txt")"
}

# Typing, then a copy of it, then Undo: the typing goes; the caret stays where it was typed.
xdotool type --delay 20 'abc'
xdotool key shift+Home ctrl+c End ctrl+z
xdotool type --delay 20 'X'
xdotool key ctrl+s
saved_is 'Xhello\r\nworld\r\n' "undo after copying a selection"

# Select All and Copy leave the typing before them undoable.
xdotool key ctrl+End
xdotool type --delay 20 'def'
xdotool key ctrl+a ctrl+c ctrl+End ctrl+z
xdotool type --delay 20 'Y'
xdotool key ctrl+s
# Saving ends the text with a line break.
saved_is 'Xhello\r\nworld\r\nY\r\n' "undo after Select All and Copy"

# Selecting offers the selection to other programs at once, with no copy.
xdotool key ctrl+Home shift+End
primary_is() { [ "$(xclip -o -selection primary)" = "$1" ]; }
wait_for 100 primary_is Xhello || fail "the selection was not offered: $(xclip -o -selection primary)"
# A middle click below the last line pastes it at the end of the text.
xdotool mousemove --window "$window" 300 400 click 2
xdotool key ctrl+s
saved_is 'Xhello\r\nworld\r\nYXhello\r\n' "middle click at the end"

# Another program's primary selection, pasted by a middle click at the start of the first row
# (just inside the text area, below the menu bar).
printf 'far ' | xclip -selection primary -quiet -loops 0 2>/dev/null &
xclip_pid=$!
wait_for 100 primary_is 'far ' || fail "xclip did not take the primary selection"
xdotool mousemove --window "$window" 3 27 click 2
xdotool key ctrl+s
saved_is 'far Xhello\r\nworld\r\nYXhello\r\n' "middle click at the start"
kill "$xclip_pid" 2>/dev/null || true
xclip_pid=""

xdotool key F4
ended() { ! kill -0 "$editor_pid" 2>/dev/null; }
wait_for 100 ended || fail "the editor did not quit on F4"
wait "$editor_pid" || fail "the editor exited with status $?"
editor_pid=""
echo "PASS: typing stays undoable after Copy and after Select All and Copy; the primary" \
    "selection is offered on selecting and pasted by a middle click where it clicks"
