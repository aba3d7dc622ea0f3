#!/bin/sh
# End to end in a real X server: start the editor with a file on its command line, type into
# it, save with Ctrl+S, quit with F4, then check the bytes on disk and the stored placement.
# Usage: type-save-quit.sh <path-to-tyloran>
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
xdotool type --delay 20 'abc '
xdotool key ctrl+s

expected=$(printf 'abc hello\r\nworld\r\n' | od -An -tx1)
has_expected() { [ "$(od -An -tx1 "$work/a.txt")" = "$expected" ]; }
wait_for 100 has_expected || fail "saved bytes are $(od -An -tx1 "$work/a.txt")"

xdotool key F4
ended() { ! kill -0 "$editor_pid" 2>/dev/null; }
wait_for 100 ended || fail "the editor did not quit on F4"
wait "$editor_pid" || fail "the editor exited with status $?"
editor_pid=""

conf="$XDG_CONFIG_HOME/Tyloran/Tyloran.conf"
[ -f "$conf" ] || fail "no settings file at $conf"
for key in State Width Height Left Top; do
    grep -Eq "^$key=-?[0-9]+$" "$conf" || fail "WindowState/$key missing in $(cat "$conf")"
done
grep -q '^\[WindowState\]$' "$conf" || fail "no [WindowState] section"
grep -q "^MRU0=$work/a.txt$" "$conf" || fail "the file is not in the recent files"
echo "PASS: typed, saved and quit; $(tr '\n' ' ' <"$conf")"
