#!/usr/bin/env bash
# Three Tonefield runs in a row, with no clipboard manager. Run 1 ends right
# after a fast selection and leaves a holder serving it. Run 2's selection
# ends that holder at once, and closing its window leaves one of its own.
# Run 3's "None selected" empties the clipboard held by run 2's holder and
# ends it; after a file and another "None selected" its Escape starts no
# holder.
source "$TF_SOURCE/e2e/clipboard/clipboard_lib.sh"

# Each program folder is laid out as (1,1) a x, (2,1) b%y, (1,2) c'z.
names=('a x' 'b%y' "c'z")
make_run_folder() {
  make_holder_folder "$1"
  for i in "${!names[@]}"; do sine_wav "$1/${names[i]}.wav" $((400 + 100 * i)) 0.3; done
}
expect_paths() {
  local want got
  want=$(printf '%s\n' "${@:2}")
  got=$(clipboard_paths) || fail "$1: no file list on the clipboard"
  [[ $got == "$want" ]] || fail "$1: the clipboard holds:
$got
expected:
$want"
}
expect_empty_clipboard() {
  [[ $(owner_of CLIPBOARD) == 0x0 ]] || fail "$1: the clipboard has an owner: $(targets | tr '\n' ' ')"
}
to_first_file() {
  xdotool key Left Left Up Up
  sleep 0.2
}

# Run 1: Enter, then a quick Shift+Enter and Escape in one burst.
r1=$WORK/run1
make_run_folder "$r1"
start_tonefield "$r1"
to_first_file
xdotool key Return
sleep 0.3
expect_paths "run 1" "$r1/a x.wav"
xdotool key Right shift+Return
escape_and_time
expect_paths "after run 1" "$r1/a x.wav" "$r1/b%y.wav"
mapfile -t h1 < <(holder_pids "$r1")
((${#h1[@]} == 1)) || fail "${#h1[@]} holders after run 1"

# Run 2: the old holder serves until the new Tonefield selects.
r2=$WORK/run2
make_run_folder "$r2"
start_tonefield "$r2"
[[ -n $(ps -o pid= -p "${h1[0]}") ]] || fail "run 1's holder ended when run 2 started"
expect_paths "run 2 before selecting" "$r1/a x.wav" "$r1/b%y.wav"
to_first_file
xdotool key Return
wait_gone 1 "${h1[@]}"
expect_paths "run 2" "$r2/a x.wav"
escape_and_time alt+F4  # the window manager's close command
mapfile -t h2 < <(holder_pids "$r2")
((${#h2[@]} == 1)) || fail "${#h2[@]} holders after run 2"
expect_paths "after run 2" "$r2/a x.wav"

# Run 3: "None selected" on a board with no files (letter Z) empties a
# clipboard that another program holds, and one that Tonefield holds.
r3=$WORK/run3
make_run_folder "$r3"
start_tonefield "$r3"
xdotool key z
sleep 0.3
xdotool key Return
wait_gone 1 "${h2[@]}"
expect_empty_clipboard "run 3 after None selected"
xdotool key space
sleep 0.3
to_first_file
xdotool key Return
sleep 0.3
expect_paths "run 3" "$r3/a x.wav"
xdotool key z
sleep 0.3
xdotool key Return
sleep 0.3
expect_empty_clipboard "run 3 after the second None selected"
escape_and_time
sleep 0.5
[[ -z $(holder_pids "$r3") ]] || fail "a holder started for an empty clipboard"
expect_empty_clipboard "after run 3"

expected=$(printf '%s\n' '100,2,Showing all, 3 files' '100,2,Starting with Z, 0 files' \
  '100,2,None selected' '100,2,Showing all, 3 files' '100,2,a x selected' \
  '100,2,Starting with Z, 0 files' '100,2,None selected' '100,2,Goodbye')
[[ $(spoken "$r3") == "$expected" ]] || fail "run 3 said: $(spoken "$r3")"
echo "holder_lifecycle: ok"
