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

# Moves the pointer like a hand does: COUNT small steps of DX, DY pixels, 10 ms
# apart. The first event after each re-centre only anchors, so the distance
# covered is not exact.
glide() {
  local count=$1 dx=$2 dy=$3 args=()
  for _ in $(seq "$count"); do args+=(mousemove_relative -- "$dx" "$dy" sleep 0.01); done
  xdotool "${args[@]}"
  sleep 0.2
}

# Far up and left: the position stops at the board's margin, and a right click
# snaps it onto the nearest file, a.
glide 100 -10 -10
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

# Right until both a and b are heard: the position then lies between them, a
# to its left and b to its right. A pointer move that races the re-centre can
# count backwards, so the glide repeats, steered by what is heard.
heard() { louder "$(python3 -c "print(max($1, $2))")" -60; }
for attempt in $(seq 8); do
  record 1.2 "$WORK/capture.raw"
  read -r al ar <<<"$(level 440)"
  read -r bl br <<<"$(level 660)"
  note "attempt $attempt: a $al/$ar dB, b $bl/$br dB"
  if heard "$al" "$ar" && heard "$bl" "$br"; then
    louder "$br" "$bl + 20" || fail "b, to the right, is not louder on the right ($bl/$br dB)"
    louder "$al" "$ar + 20" || fail "a, to the left, is not louder on the left ($al/$ar dB)"
    echo "pointer_audio: ok"
    exit 0
  elif heard "$bl" "$br"; then
    glide 6 -5 0
  else
    glide 10 5 0
  fi
done
fail "the position never came between a and b"
