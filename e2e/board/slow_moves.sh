#!/usr/bin/env bash
# Slow pointer moves, one of 20 pixels every 200 ms, four ticks apart: each is
# the first event after a re-centre and only anchors, and the warp's event
# anchors again, so a slow hand moves nothing. A move that does count must go
# the hand's way. Ten runs of ten moves each way along one axis:
#   slow_moves.sh horizontal|vertical
source "$TF_SOURCE/e2e/board/board_lib.sh"

case ${1:-} in
  horizontal) hands=(right left) ;;
  vertical) hands=(down up) ;;
  *) fail "usage: slow_moves.sh horizontal|vertical" ;;
esac
RUNS=10 MOVES=10 STEP_PX=20

# Ten moves of STEP_PX pixels the HAND's way, 200 ms apart.
slow_moves() {
  local dx=0 dy=0 args=()
  case $1 in right) dx=$STEP_PX ;; left) dx=-$STEP_PX ;; down) dy=$STEP_PX ;; up) dy=-$STEP_PX ;; esac
  for _ in $(seq "$MOVES"); do args+=(sleep 0.2 mousemove_relative -- "$dx" "$dy"); done
  xdotool "${args[@]:2}"
}

start_board
reach_between_a_and_d
note "start: $POSITION"
wrong=()
for run in $(seq "$RUNS"); do
  for hand in "${hands[@]}"; do
    before=$POSITION
    slow_moves "$hand"
    hear_position
    verdict=$(judge_move "$before" "$POSITION" "$hand")
    note "run $run, slow $hand: $POSITION ($verdict)"
    case $verdict in
      still* | with*) ;;
      *) wrong+=("run $run, $hand: $before -> $POSITION ($verdict)") ;;
    esac
    between_a_and_d || reach_between_a_and_d
  done
done
((${#wrong[@]} == 0)) || fail "slow moves went against the hand or sideways ${#wrong[@]} times: $(printf '\n  %s' "${wrong[@]}")"
echo "slow_moves $1: ok"
