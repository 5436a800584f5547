#!/usr/bin/env bash
# The real Tonefield in a program folder full of traps: broken and odd WAV
# files, names with every awkward byte, and files that change under it. It
# lays out only the regular files, plays the sines, speaks and exports every
# name byte for byte, reports each file it cannot load, and keeps answering.
source "$TF_SOURCE/e2e/lib/common.sh"
here=$(dirname "$0")

dir=$WORK/hostile
make_program_folder "$dir" recording
mapfile -t walk < <(python3 "$here/hostile_files.py" make "$dir")
start_tonefield "$dir"

count() { tr -cd '\0' <"$dir/spoken" 2>/dev/null | wc -c; }
last() { tr '\0' '\n' <"$dir/spoken" | tail -n1; }
# Waits up to 2 s for announcement number N; prints how long it took.
wait_spoken() {
  local started=$EPOCHREALTIME
  for _ in $(seq 40); do
    (($(count) >= $1)) && { python3 -c "print(round($EPOCHREALTIME - $started, 2))"; return 0; }
    sleep 0.05
  done
  fail "announcement $1 did not arrive; got: $(spoken "$dir")"
}
key() {
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.1
  done
}
louder() { python3 -c "import sys; sys.exit(0 if ($1) > ($2) else 1)"; }

wait_spoken 1 >/dev/null
note "start-up: $(last)"

# Between the layout and their first load, one file goes and one becomes a FIFO.
rm "$dir/!vanish.wav" "$dir/#fifo later.wav"
mkfifo "$dir/#fifo later.wav"

key Left Left Up Up  # from the centre to (1,1)
moves=("" Right Right Right Down Left Left Left Down Right Right Right "Left Down" Left Left)
for i in "${!moves[@]}"; do
  # shellcheck disable=SC2086  # a move may be two keys
  key ${moves[$i]}
  key shift+Return
  took=$(wait_spoken $((i + 2)))
  freq=${walk[$i]}
  if [[ $freq != - ]]; then
    sleep 0.3
    # Records again when too low, to tell a slow start from a wrong sound.
    for attempt in 1 2 3; do
      record 1.2 "$WORK/capture.raw"
      read -r l r <<<"$(tone_level "$WORK/capture.raw" "$freq")"
      note "cell $((i + 1)): $freq Hz at $l/$r dB (spoken after $took s, take $attempt)"
      louder "$l" -9 && louder "$r" -9 && break
      ((attempt < 3)) || fail "cell $((i + 1)) does not play its $freq Hz sine"
    done
  else
    note "cell $((i + 1)): not playable (spoken after $took s)"
  fi
done

python3 "$here/hostile_files.py" spoken "$dir"
xclip -selection clipboard -o -t text/uri-list >"$WORK/uri-list"
python3 "$here/hostile_files.py" clipboard "$dir" "$WORK/uri-list"

# Each broken file is reported as it is loaded, in one line that names it;
# huge data.wav loads the few samples it holds.
for name in '!vanish' '#fifo later' empty 'huge fmt' text truncated; do
  line=$(grep -aF "tonefield: cannot load $dir/$name.wav: " "$dir/stderr" | head -n1) ||
    fail "no load failure reported for $name.wav; stderr: $(cat "$dir/stderr")"
  note "${line#"tonefield: cannot load $dir/"}"
done
# The folder, the broken link and the FIFO are never listed, so never loaded.
for name in x y fifo; do
  ! grep -aqF "$dir/$name.wav:" "$dir/stderr" || fail "$name.wav was loaded"
done
other=$(grep -av "^tonefield: cannot load $dir/" "$dir/stderr" || true)
[[ -z $other ]] || fail "unexpected stderr lines: $other"

# The program still answers, and the next layouts count what is left.
key t
note "T answered after $(wait_spoken 17) s: $(last)"
[[ $(last) == '100,2,Starting with T, 2 files' ]] || fail "T gave: $(last)"
key space
wait_spoken 18 >/dev/null
[[ $(last) == '100,2,Showing all, 13 files' ]] || fail "Space gave: $(last)"

pwned=$(find "$WORK" "$HOME" -name pwned 2>/dev/null)
[[ -z $pwned ]] || fail "a file name was run as a command: $pwned"

key Escape
status=0
for _ in $(seq 30); do kill -0 "$TF_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$TF_PID" 2>/dev/null && fail "Escape did not end tonefield"
wait "$TF_PID" || status=$?
TF_PID=
((status == 0)) || fail "tonefield ended with status $status"
wait_spoken 19 >/dev/null
[[ $(last) == '100,2,Goodbye' ]] || fail "Escape gave: $(last)"
echo "hostile_folder: ok"
