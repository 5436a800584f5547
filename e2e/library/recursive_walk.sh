#!/usr/bin/env bash
# `tonefield --recursive FOLDER` lists the WAV files of every subfolder in path
# order, follows a link to a folder outside, and skips a link loop and an
# unreadable folder with one stderr line each. A pick puts the file's full
# path on the clipboard; the filter matches the file's name, not its folder's.
source "$TF_SOURCE/e2e/lib/common.sh"

program=$WORK/program
lib=$WORK/library
make_program_folder "$program" recording
mkdir -p "$lib/bells" "$lib/drums/inner" "$lib/locked" "$WORK/elsewhere"
sine_wav "$lib/a.wav" 300 0.5
sine_wav "$lib/bells/kick.wav" 400 0.5
sine_wav "$lib/drums/bass.wav" 500 0.5
sine_wav "$lib/drums/inner/deep.wav" 600 0.5
sine_wav "$lib/locked/hidden.wav" 700 0.5
sine_wav "$WORK/elsewhere/e.wav" 800 0.5
echo notes >"$lib/notes.txt"
ln -s .. "$lib/drums/loop"
ln -s "$WORK/elsewhere" "$lib/outside"
chmod 000 "$lib/locked"
trap 'chmod 700 "$lib/locked"; e2e_cleanup' EXIT

# Root reads every folder; without the two file-override capabilities its
# permissions hold for root as they hold for anyone else.
run=()
if [[ $(id -u) == 0 ]]; then
  run=(setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search)
fi
(cd "$program" && exec "${run[@]}" ./tonefield --recursive "$lib" >"$WORK/stdout" 2>"$WORK/stderr") &
TF_PID=$!

# Waits until the recording voxlet got TEXT.
wait_spoken() {
  for _ in $(seq 100); do
    spoken "$program" | grep -qxF "100,2,$1" && return 0
    kill -0 "$TF_PID" 2>/dev/null || fail "tonefield ended: $(cat "$WORK/stderr")"
    sleep 0.1
  done
  fail "never spoken: $1; spoken: $(spoken "$program")"
}

wait_spoken "Showing all, 5 files"
sleep 0.5
skipped=$(grep '^tonefield: skipping folder' "$WORK/stderr" || true)
expected=$(printf '%s\n' "tonefield: skipping folder $lib/drums/loop: a link loop" \
  "tonefield: skipping folder $lib/locked: Permission denied")
[[ $skipped == "$expected" ]] || fail "stderr: $(cat "$WORK/stderr")"

# Five files on a 3 x 3 square; the position starts on cell (2, 2), the fifth
# file in path order: the one reached through the link.
xdotool key Return
wait_spoken "e selected"
paths=$(xclip -selection clipboard -o -t text/plain)
[[ $paths == "$lib/outside/e.wav" ]] || fail "clipboard holds '$paths'"

# B names drums/bass.wav alone: the folder bells does not count.
xdotool key b
wait_spoken "Starting with B, 1 files"
sleep 0.3
xdotool key Return
wait_spoken "bass selected"
paths=$(xclip -selection clipboard -o -t text/plain)
[[ $paths == "$lib/drums/bass.wav" ]] || fail "clipboard holds '$paths'"

xdotool key Escape
wait_tonefield_ended 3
echo "recursive_walk: ok"
