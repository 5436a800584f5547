#!/usr/bin/env bash
# A board larger than 25 x 25, walked with the keys: 2,000 files make a
# 45 x 45 square whose start (12100, 12100) lies on cell (23, 23), entry 1012.
# Right snaps to (24, 23), entry 1013; two quick Rights to (26, 23), entry
# 1015; Space lays the board out again and comes back to the start. The files
# of those entries hold tones of their own and every other file is silent, so
# the capture tells which cell the program reached. After the quick Rights
# Tab tells it too, and entry 1015 is heard whether or not a tick fell
# between the two keys: a slot loaded on the way (with entry 1014) and never
# heard gives way to the nearer file.
source "$TF_SOURCE/e2e/lib/common.sh"

FILES=2000
declare -A TONE=([1012]=1000 [1013]=1500 [1015]=2000)

dir=$WORK/large
make_program_folder "$dir" recording
sox -q -n -r 48000 -c 1 -b 16 "$WORK/silence.wav" trim 0 2
for ((k = 0; k < FILES; k++)); do
  name=$(printf '%s/f%04d.wav' "$dir" "$k")
  if [[ -n ${TONE[$k]:-} ]]; then sine_wav "$name" "${TONE[$k]}"; else ln "$WORK/silence.wav" "$name"; fi
done
start_tonefield "$dir"
xdotool windowactivate --sync "$TF_WINDOW"

# Fails unless a capture holds the tone of entry K and none of the others.
# A capture may still catch the last cell fading out on a loaded machine, so
# a few are taken before the verdict.
expect_entry() {
  local k=$1 why=$2 f level attempt heard
  for attempt in 1 2 3 4 5; do
    sleep 0.6
    record 1.2 "$WORK/capture.raw"
    heard=ok
    for f in "${TONE[@]}"; do
      read -r level _ <<<"$(tone_level "$WORK/capture.raw" "$f")"
      note "$why, capture $attempt: $f Hz at $level dB"
      if ((f == TONE[$k])); then
        awk -v l="$level" 'BEGIN{exit !(l > -20)}' || heard="entry $k ($f Hz) is not heard ($level dB)"
      else
        awk -v l="$level" 'BEGIN{exit !(l < -60)}' || heard="$f Hz is heard ($level dB), not only entry $k"
      fi
    done
    [[ $heard == ok ]] && return 0
  done
  fail "$why: $heard"
}

expect_entry 1012 "start"
xdotool key --clearmodifiers Right
expect_entry 1013 "one Right"
xdotool key --clearmodifiers --delay 15 Right Right
sleep 0.5
xdotool key --clearmodifiers Tab
for _ in $(seq 50); do
  spoken "$dir" | grep -q ', column ' && break
  sleep 0.1
done
here=$(spoken "$dir" | grep ', column ' || true)
[[ $here == "100,2,f1015, column 26 row 23, 0 away" ]] || fail "two quick Rights: Tab says '$here'"
expect_entry 1015 "two quick Rights"
xdotool key --clearmodifiers space
expect_entry 1012 "Space"
count=$(spoken "$dir" | grep -cx "100,2,Showing all, $FILES files" || true)
((count == 2)) || fail "expected two announcements of $FILES files, got $count"
echo "large_board_keys: ok"
