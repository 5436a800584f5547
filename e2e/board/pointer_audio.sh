#!/usr/bin/env bash
# The real Tonefield on the headless desktop, with its audio captured: the
# pointer steers the listening position, and what plays follows it.
source "$TF_SOURCE/e2e/lib/common.sh"

dir=$WORK/board
make_program_folder "$dir" recording
# Four files: a (1,1) at (0,0), b (2,1) at (550,0), c (3,1), d (1,2) at (0,550).
sine_wav "$dir/a.wav" 440
sine_wav "$dir/b.wav" 660
sine_wav "$dir/c.wav" 990
sine_wav "$dir/d.wav" 1320
start_tonefield "$dir"
spoken "$dir" | grep -qx '100,2,Showing all, 4 files' || fail "no start-up announcement"

level() {  # level FREQ -> "left right"
  tone_level "$WORK/capture.raw" "$1"
}
louder() { python3 -c "import sys; sys.exit(0 if ($1) > ($2) else 1)"; }

# Up about 550 in small steps, then a right click snaps onto the nearest file, a.
for _ in 1 2 3 4 5; do
  xdotool mousemove_relative -- 0 -110
  sleep 0.15
done
xdotool click 3
sleep 0.5
record 1.5 "$WORK/capture.raw"
read -r al ar <<<"$(level 440)"
read -r bl br <<<"$(level 660)"
read -r dl dr <<<"$(level 1320)"
note "on a: a $al/$ar dB, b $bl/$br dB, d $dl/$dr dB"
# The generated sine is at -6 dBFS: on its cell a plays unattenuated.
louder "$al" -8 || fail "a is not at full level on its cell (left $al dB)"
louder "$ar" -8 || fail "a is not at full level on its cell (right $ar dB)"
louder -60 "$bl" || fail "b, 550 units away, is heard ($bl dB)"
louder -60 "$dl" || fail "d, 550 units away, is heard ($dl dB)"

# Right about 250: a is now to the left, b to the right.
for _ in 1 2 3 4 5; do
  xdotool mousemove_relative -- 50 0
  sleep 0.15
done
sleep 0.3
record 1.5 "$WORK/capture.raw"
read -r al ar <<<"$(level 440)"
read -r bl br <<<"$(level 660)"
note "right of a: a $al/$ar dB, b $bl/$br dB"
louder "$br" "$bl + 20" || fail "b, to the right, is not louder on the right ($bl/$br dB)"
louder "$al" "$ar + 20" || fail "a, to the left, is not louder on the left ($al/$ar dB)"
louder "$br" -60 || fail "b is not heard at all ($br dB)"

echo "pointer_audio: ok"
