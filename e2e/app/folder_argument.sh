#!/usr/bin/env bash
# `tonefield FOLDER` lays out FOLDER's WAV files; voxlet is still the one next
# to the executable. A folder that cannot be used ends the program at once.
source "$TF_SOURCE/e2e/lib/common.sh"

program=$WORK/program
sounds="$WORK/my sounds"
make_program_folder "$program" recording
mkdir -p "$sounds"
sine_wav "$program/ignored.wav" 300 0.3
sine_wav "$sounds/one.wav" 440 0.5
sine_wav "$sounds/two.wav" 660 0.5

start_tonefield --cwd "$WORK" "$program" "my sounds"
for _ in $(seq 100); do
  [[ -s $program/spoken ]] && break
  sleep 0.1
done
sleep 0.5
xdotool key Left Return
sleep 0.5
paths=$(xclip -selection clipboard -o -t text/plain)
[[ $paths == "$sounds/one.wav" ]] || fail "clipboard holds '$paths'"
xdotool key Escape
wait_tonefield_ended 3
got=$(spoken "$program")
expected=$(printf '%s\n' '100,2,Showing all, 2 files' '100,2,one selected' '100,2,Goodbye')
[[ $got == "$expected" ]] || fail "announcements: $got"

for bad in "$WORK/missing" "$sounds/one.wav"; do
  start=$(date +%s%N)
  status=0
  "$program/tonefield" "$bad" 2>"$WORK/bad.err" || status=$?
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
  ((status != 0)) || fail "tonefield $bad exited 0"
  grep -q "^tonefield: cannot open folder $bad" "$WORK/bad.err" || fail "stderr: $(cat "$WORK/bad.err")"
  ((elapsed_ms < 1000)) || fail "tonefield $bad took ${elapsed_ms} ms"
  xdotool search --name Tonefield >/dev/null 2>&1 && fail "a window opened for $bad"
done
echo "folder_argument: ok"
