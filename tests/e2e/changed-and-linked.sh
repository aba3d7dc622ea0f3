#!/bin/sh
# End to end in a real X server: a file another program replaced is not overwritten by Ctrl+S
# until the user says Yes (Return takes the default, No), and a hard-linked file stays one file.
# Usage: changed-and-linked.sh <path-to-tyloran>
set -eu
editor=$(readlink -f "$1")
work=$(mktemp -d)
xvfb_pid=""
editor_pid=""
cleanup() {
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
export XDG_CACHE_HOME="$work/home/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

bytes_are() { [ "$(od -An -tx1 "$1")" = "$(printf "$2" | od -An -tx1)" ]; }
start_editor() {
    "$editor" "$1" 2>>"$work/editor.log" &
    editor_pid=$!
    window=$(timeout 30 xdotool search --sync --name "^$1 - Tyloran\$" | head -n 1) ||
        fail "the window titled '$1 - Tyloran' did not appear"
    xdotool windowfocus --sync "$window"
}
answer_changed_question() {
    box=$(timeout 30 xdotool search --sync --name '^File Changed$' | head -n 1) ||
        fail "Save did not ask about the changed file"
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
answer_changed_question Return
sleep 0.5
bytes_are a.txt 'theirs\n' || fail "No overwrote the other program's file: $(od -An -tx1 a.txt)"
xdotool windowfocus --sync "$window"
xdotool key ctrl+s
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
