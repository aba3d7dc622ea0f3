#!/bin/sh
# End to end in a real X server, where copying also offers the text to other programs: typing
# stays undoable after a copy; a selection is offered as the primary selection, and a middle
# click pastes the primary selection where it clicks. Each step is checked through the bytes
# Ctrl+S saves.
# Usage: undo-after-copy.sh <path-to-tyloran>
set -eu
editor=$(readlink -f "$1")
work=$(mktemp -d)
xvfb_pid=""
editor_pid=""
xclip_pid=""
cleanup() {
    [ -n "$xclip_pid" ] && kill "$xclip_pid" 2>/dev/null || true
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/editor.log" ] && sed -n 1,40p "$work/editor.log" >&2
    exit 1
}

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
    tries=$1
    shift
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# A display of its own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 100 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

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
