#!/usr/bin/env bash
# The real Tonefield driven by real key presses and clicks: the announcements
# arrive in order, and another process reads the selection from the clipboard.
source "$TF_SOURCE/e2e/lib/common.sh"

dir=$WORK/selection
make_program_folder "$dir" recording
# Laid out as:  (1,1) a b      (2,1) c,d           (3,1) e#f
#               (1,2) g%h      (2,2) it's "q"      (3,2) ñandú
names=('a b' 'c,d' 'e#f' 'g%h' "it's \"q\"" 'ñandú')
for i in "${!names[@]}"; do sine_wav "$dir/${names[$i]}.wav" $((300 + 100 * i)) 0.5; done
start_tonefield "$dir"

key() {
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.1
  done
}
shift_click() { xdotool keydown shift click 1 keyup shift; sleep 0.15; }

# Returns the clipboard's uri-list as decoded paths, one a line.
clipboard_paths() {
  xclip -selection clipboard -o -t text/uri-list |
    python3 -c 'import sys, urllib.parse
for line in sys.stdin.buffer.read().split(b"\r\n"):
    if line:
        assert line.startswith(b"file://"), line
        sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(line[7:]) + b"\n")'
}
expect_clipboard() {
  local expected=""
  for n in "$@"; do expected+="$dir/$n.wav"$'\n'; done
  local got
  got=$(clipboard_paths)$'\n'
  [[ $got == "$expected" ]] || fail "clipboard holds:
$got
expected:
$expected"
}

key Left Left Up Up  # from the centre (2,2) to (1,1)
key Return
key Right shift+Return
key Right shift+Return
key Down
shift_click
key Left shift+Return
key Up shift+Return

targets=$(xclip -selection clipboard -o -t TARGETS)
for t in text/uri-list x-special/gnome-copied-files x-special/mate-copied-files; do
  grep -qx "$t" <<<"$targets" || fail "clipboard offers no $t: $targets"
done
expect_clipboard 'a b' 'e#f' 'ñandú' "it's \"q\""
gnome=$(xclip -selection clipboard -o -t x-special/gnome-copied-files | head -n1)
[[ $gnome == copy ]] || fail "gnome-copied-files does not start with copy: $gnome"
cmp <(xclip -selection clipboard -o -t x-special/gnome-copied-files) \
  <(xclip -selection clipboard -o -t x-special/mate-copied-files) ||
  fail "mate-copied-files differs from gnome-copied-files"

xdotool click 1  # a plain click makes c,d the whole selection
sleep 0.3
expect_clipboard 'c,d'

key Escape
wait_tonefield_ended 3
sleep 0.3

expected=$(printf '%s\n' \
  '100,2,Showing all, 6 files' '100,2,a b selected' '100,2,c,d selected, 2' \
  '100,2,e#f selected, 3' '100,2,ñandú selected, 4' "100,2,it's \"q\" selected, 5" \
  '100,2,c,d removed, 4' '100,2,c,d selected' '100,2,Goodbye')
got=$(spoken "$dir")
[[ $got == "$expected" ]] || fail "announcements:
$got
expected:
$expected"

echo "keys_clipboard: ok"
