#!/bin/sh
# End to end in a real X server, under an address-space limit: another program's text too
# large to take, pasted by Ctrl+V (twice), from the Edit menu, from the text area's own menu,
# by Shift+Insert and by a middle click, each time ends in the Out Of Memory message, and the
# editor goes on with its document as it was, checked through the bytes Ctrl+S saves.
# Usage: paste-out-of-memory.sh <path-to-tyloran>
set -eu
editor=$(readlink -f "$1")
. "$(dirname "$0")/x-session.sh"

# Too large for what the limit leaves: the transfer itself runs out of memory.
yes 'the quick brown fox jumps over the lazy dog' | head -c 48000000 >"$work/big.txt" || true
printf 'hello\r\nworld\r\n' >"$work/a.txt"
cd "$work"
# A sanitized build checks for leaks as it ends. Qt's X11 transfer that runs out of memory
# leaves behind what it held, the exception passing through code built without unwinding:
# Qt's leak, not the editor's.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$editor" a.txt 2>"$work/editor.log" &
editor_pid=$!

window=$(timeout 30 xdotool search --sync --name '^a\.txt - Tyloran$' | head -n 1) ||
    fail "the window titled 'a.txt - Tyloran' did not appear"
xdotool windowfocus --sync "$window"

# Another program offers the big text, as the clipboard or as the primary selection.
offer() {
    [ -n "$xclip_pid" ] && kill "$xclip_pid" 2>/dev/null || true
    xclip -selection "$1" -quiet -loops 0 <"$work/big.txt" 2>/dev/null &
    xclip_pid=$!
    targets_offered() { timeout 2 xclip -o -selection "$1" -t TARGETS | grep -q UTF8_STRING; }
    wait_for 100 targets_offered "$1" || fail "xclip did not take the $1 selection"
}

# The editor may take 32 MB more than it holds now: enough to go on, too little for the text.
limit_memory() {
    in_use=$(awk '/^VmSize:/ { printf "%.0f", $2 * 1024 }' "/proc/$editor_pid/status")
    prlimit --pid "$editor_pid" --as=$((in_use + 32 * 1024 * 1024)):
}
lift_limit() { prlimit --pid "$editor_pid" --as=unlimited:; }

# Runs the paste given as a command and expects the message, then closes it.
paste_is_refused() {
    what=$1
    shift
    limit_memory
    "$@"
    # It comes at once; another program's transfer that is not finished can hold a read
    # for ten seconds.
    box=$(timeout 8 xdotool search --sync --name '^Out Of Memory$' | head -n 1) ||
        fail "$what: no Out Of Memory message"
    kill -0 "$editor_pid" 2>/dev/null || fail "$what: the editor ended"
    lift_limit
    xdotool windowfocus --sync "$box"
    xdotool key Return
    shown() { xdotool search --name '^Out Of Memory$'; }
    gone() { ! shown; }
    wait_for 100 gone || fail "$what: the message stayed after Return"
    xdotool windowfocus --sync "$window"
}
# A menu shows as a second window of the editor; its P is Paste.
menu_open() { [ "$(xdotool search --onlyvisible --classname tyloran | wc -l)" -ge 2 ]; }
choose_paste() {
    if ! wait_for 100 menu_open; then
        kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended as the menu opened"
        fail "the menu did not open"
    fi
    xdotool key p
}
context_paste() {
    xdotool mousemove --window "$window" 200 200 click 3
    choose_paste
}
edit_menu_paste() {
    xdotool key alt+e
    choose_paste
}

offer clipboard
paste_is_refused "Ctrl+V" xdotool key ctrl+v
# The failed transfer is not asked for again: the second paste says so at once.
paste_is_refused "Ctrl+V again" xdotool key ctrl+v
offer clipboard
paste_is_refused "Paste from the Edit menu" edit_menu_paste
offer clipboard
paste_is_refused "Paste from the text area's menu" context_paste
offer clipboard
paste_is_refused "Shift+Insert" xdotool key shift+Insert
offer primary
paste_is_refused "a middle click" xdotool mousemove --window "$window" 200 200 click 2
kill "$xclip_pid" 2>/dev/null || true
xclip_pid=""

# The document is as it was and the editor goes on.
xdotool key ctrl+Home
xdotool type --delay 20 'X'
xdotool key ctrl+s
expected=$(printf 'Xhello\r\nworld\r\n' | od -An -tx1)
has_expected() { [ "$(od -An -tx1 "$work/a.txt")" = "$expected" ]; }
wait_for 100 has_expected || fail "saved bytes are $(od -An -tx1 "$work/a.txt" | head -n 3)"

xdotool key F4
ended() { ! kill -0 "$editor_pid" 2>/dev/null; }
wait_for 100 ended || fail "the editor did not quit on F4"
wait "$editor_pid" || fail "the editor exited with status $?"
editor_pid=""
echo "PASS: a text too large for the memory left, pasted six times in five ways, ends each" \
    "time in the Out Of Memory message, and the document is saved as it was"
