#!/usr/bin/env bash
# Two sines 20 dB apart, heard through the real sound server: from the board's
# starting position, as recorded, they stay 20 dB apart; F6 brings them to one
# loudness. Two files lie in cells (1, 1) and (2, 1) of a 2 x 2 board, at
# (0, 0) and (550, 0); a pointer left alone keeps the position where it
# starts, as far from both. Each capture tells the distance of each file from
# the position, so the test checks that both are heard from the same distance
# before it compares them; Tab says the position is where it started.
source "$TF_SOURCE/e2e/lib/common.sh"

program=$WORK/program
make_program_folder "$program" recording
LOUD_HZ=440 QUIET_HZ=610
sine_wav "$program/loud.wav" $LOUD_HZ 2 48000 0.5
sine_wav "$program/quiet.wav" $QUIET_HZ 2 48000 0.05
# The files' own levels in dB relative to a full-scale sine.
LOUD_DB=-6.021 QUIET_DB=-26.021

# Waits until the recording voxlet got TEXT.
wait_spoken() {
  for _ in $(seq 200); do
    spoken "$program" | grep -qxF "100,2,$1" && return 0
    kill -0 "$TF_PID" 2>/dev/null || fail "tonefield ended: $(cat "$program/stderr")"
    sleep 0.1
  done
  fail "never spoken: $1; spoken: $(spoken "$program")"
}

# Prints the louder channel's level of each file, "LOUD QUIET", in dB to a
# thousandth: each file is panned to its own side, the other side far below
# the capture's floor.
hear() {
  record 1.2 "$WORK/$1.raw"
  python3 - "$E2E_LIB" "$WORK/$1.raw" $LOUD_HZ $QUIET_HZ <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from tone_level import goertzel, read_channels, to_db
channels = read_channels(sys.argv[2])
print(" ".join("%.3f" % max(to_db(goertzel(c, float(hz))) for c in channels) for hz in sys.argv[3:5]))
PY
}

# Checks that the levels "LOUD QUIET" of a capture NAME come from one
# distance: the tick lowers a file by 0.1 dB a unit of distance, so the files'
# own levels give each distance. Prints the distance.
same_distance() {
  python3 - "$1" "$2" $LOUD_DB $QUIET_DB <<'PY' || fail "not heard from one distance: $1: $2"
import sys
loud, quiet = (float(v) for v in sys.argv[2].split())
d_loud = (float(sys.argv[3]) - loud) * 10
d_quiet = (float(sys.argv[4]) - quiet) * 10
print("%s: loud file %.1f units away, quiet file %.1f" % (sys.argv[1], d_loud, d_quiet))
sys.exit(0 if abs(d_loud - d_quiet) < 1 and d_loud > 0 else 1)
PY
}

# Prints the difference LOUD - QUIET in dB.
difference() { python3 -c 'import sys; a, b = map(float, sys.argv[1].split()); print("%.2f" % (a - b))' "$1"; }

# Fails unless the difference of "LOUD QUIET" lies within TOLERANCE of WANT.
expect_difference() {
  local what=$1 levels=$2 want=$3 tolerance=$4 got
  got=$(difference "$levels")
  note "$what: levels $levels, $got dB apart"
  python3 -c 'import sys; g, w, t = map(float, sys.argv[1:]); sys.exit(abs(g - w) > t)' \
    "$got" "$want" "$tolerance" || fail "$what: $got dB apart, expected $want within $tolerance"
}

start_tonefield "$program"
wait_spoken "Showing all, 2 files"
start_here=$(say_in "$program" Tab)
note "at the start: $start_here"

as_recorded=$(hear as_recorded)
same_distance "as recorded" "$as_recorded"
# Both from one distance, both lowered alike: what was 20 dB apart stays so,
# to within the capture's rounding.
expect_difference "as recorded" "$as_recorded" 20 0.1

# Matching needs the files' loudness, which F6 has described in the
# background; it takes effect once that work lands, with no word said. No
# arrangement runs, so the position stays where it started.
xdotool key F6
wait_spoken "Loudness matched"
for _ in $(seq 30); do
  matched=$(hear matched)
  python3 -c 'import sys; a, b = map(float, sys.argv[1].split()); sys.exit(abs(a - b) > 1)' "$matched" && break
done
expect_difference "matched" "$matched" 0 1
here=$(say_in "$program" Tab)
[[ $here == "$start_here" ]] || fail "the position moved: '$here', not '$start_here'"
# The louder file was brought down, the quieter one up.
python3 -c 'import sys; a, b = (list(map(float, s.split())) for s in sys.argv[1:]); sys.exit(not (b[0] < a[0] - 10 and b[1] > a[1]))' \
  "$as_recorded" "$matched" || fail "matching moved the levels $as_recorded to $matched"

xdotool key F6
wait_spoken "Loudness as recorded"
again=$(hear again)
same_distance "as recorded again" "$again"
expect_difference "as recorded again" "$again" 20 0.1
# The position has not moved: each file is heard as at first.
python3 -c 'import sys; a, b = (list(map(float, s.split())) for s in sys.argv[1:]); sys.exit(max(abs(x - y) for x, y in zip(a, b)) > 0.1)' \
  "$as_recorded" "$again" || fail "the levels moved from $as_recorded to $again"

xdotool key Escape
wait_tonefield_ended 3
echo "loudness_matching: ok"
