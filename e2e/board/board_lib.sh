# The board of the pointer scripts, and how they steer and hear it.
# shellcheck shell=bash
source "$TF_SOURCE/e2e/lib/common.sh"

# Four files: a (1,1) at (0,0), b (2,1) at (550,0), c (3,1) at (1100,0) and
# d (1,2) at (0,550). Between a and d both are heard: the pan of each tells x,
# their two volumes tell y, so a move either way can be seen.
BOARD=(440:0:0 610:550:0 970:1100:0 1370:0:550)
BOARD_DIR=$WORK/board
# Unknown until the sound tells it.
POSITION=

# start_board [ARGS...]: ARGS go to tonefield.
start_board() {
  make_program_folder "$BOARD_DIR" recording
  local names=(a b c d) k
  for k in "${!names[@]}"; do sine_wav "$BOARD_DIR/${names[k]}.wav" "${BOARD[k]%%:*}"; done
  start_tonefield "$BOARD_DIR" "$@"
  spoken "$BOARD_DIR" | grep -qx '100,2,Showing all, 4 files' || fail "no start-up announcement"
}

# Moves the pointer like a quick hand: COUNT steps of DX, DY pixels, 10 ms apart.
glide() {
  local count=$1 dx=$2 dy=$3 args=()
  for _ in $(seq "$count"); do args+=(mousemove_relative -- "$dx" "$dy" sleep 0.01); done
  xdotool "${args[@]}"
}

# Records the board and sets POSITION to where the sound places the listening
# position (see e2e/lib/position.py); returns 1, with the reason in
# POSITION_WHY, when no single position explains it. The first 0.2 s of the
# capture are left out: with the wait before it, the next tick and the sound
# device have made the last move heard by then.
try_hear_position() {
  sleep 0.1
  record 0.8 "$WORK/position.raw"
  if ! POSITION=$(python3 "$E2E_LIB/position.py" locate "$WORK/position.raw" "${BOARD[@]}" 2>"$WORK/position.log"); then
    POSITION_WHY=$(cat "$WORK/position.log")
    POSITION='' POS_X='' POS_Y=''
    return 1
  fi
  read -r POS_X POS_Y <<<"$(sed -E 's/^x=(-?[0-9]+) y=(-?[0-9]+).*/\1 \2/' <<<"$POSITION")"
}

# As try_hear_position, but fails the test when no single position explains
# the sound.
hear_position() {
  try_hear_position || fail "the sound places the listening position nowhere: $POSITION_WHY"
}

# True when the sound leaves (X, Y) among the positions it fits.
position_holds() {
  local x=$1 y=$2
  python3 - "$POSITION" "$x" "$y" <<'PY'
import sys
f = {k: int(float(v)) for k, v in (p.split("=") for p in sys.argv[1].split())}
x, y = int(sys.argv[2]), int(sys.argv[3])
sys.exit(0 if f["xmin"] <= x <= f["xmax"] and f["ymin"] <= y <= f["ymax"] else 1)
PY
}

# Prints the verdict on a move of the HAND from BEFORE to AFTER (lines of
# hear_position): "against", "across", "with" or "still", then the ranges.
judge_move() { python3 "$E2E_LIB/position.py" compare "$1" "$2" "$3"; }

# True while both a and d are heard well, so that x and y are both told.
between_a_and_d() { ((POS_X >= -100 && POS_X <= 150 && POS_Y >= 150 && POS_Y <= 450)); }

# Glides until the position lies between a and d, starting with a right click
# that must snap onto a or d, the files of column 1, and snapping again when
# a glide takes the position where the sound cannot tell it. Every glide
# between two told positions must move the way of the hand.
reach_between_a_and_d() {
  local before hand verdict
  for _ in $(seq 10); do
    if [[ -z $POSITION ]]; then
      xdotool click 3
      hear_position
      position_holds 0 0 || position_holds 0 550 || fail "a right click did not snap onto a or d: $POSITION"
    fi
    between_a_and_d && return 0
    before=$POSITION
    if ((POS_Y < 150)); then
      hand=down && glide 10 0 10
    elif ((POS_Y > 450)); then
      hand=up && glide 10 0 -10
    elif ((POS_X < -100)); then
      hand=right && glide 12 3 0
    else
      hand=left && glide 12 -3 0
    fi
    try_hear_position || { note "a glide $hand left the position untold: $POSITION_WHY"; continue; }
    verdict=$(judge_move "$before" "$POSITION" "$hand")
    [[ $verdict == with* ]] || fail "a glide $hand moved the position $verdict: $before -> $POSITION"
  done
  fail "the position never came between a and d: ${POSITION:-untold}"
}
