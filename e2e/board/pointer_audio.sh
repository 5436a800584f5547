#!/usr/bin/env bash
# The real Tonefield on the headless desktop, with its audio captured: the
# pointer steers the listening position, and what plays follows it. Every
# check reads the position from the sound, and every sound heard there must
# match the volume and pan that position gives each file (position.py fails
# otherwise).
source "$TF_SOURCE/e2e/board/board_lib.sh"

start_board
# The board starts at the centre (550, 550), 550 from b, d and the empty
# cell; the nearest file by the search's order is d, column 1.
xdotool click 3
hear_position
note "after a right click at the start: $POSITION"
position_holds 0 550 || fail "the right click did not snap onto d at (0, 550): $POSITION"

reach_between_a_and_d
note "between a and d: $POSITION"

# Quick glides in all four directions, in a square that keeps a and d heard:
# each moves the position the hand's way and nowhere else. A glide spans
# 120 ms, more than two ticks, so that some tick sees several of its events
# even when the program is slow to handle them.
for round in 1 2 3; do
  for hand in right down left up; do
    before=$POSITION
    case $hand in
      right) glide 12 2 0 ;; left) glide 12 -2 0 ;; down) glide 12 0 2 ;; up) glide 12 0 -2 ;;
    esac
    hear_position
    verdict=$(judge_move "$before" "$POSITION" "$hand")
    note "round $round, glide $hand: $POSITION ($verdict)"
    [[ $verdict == with* ]] || fail "a glide $hand moved the position $verdict: $before -> $POSITION"
    between_a_and_d || reach_between_a_and_d
  done
done

# Far up and left the margin holds the position; a right click then snaps it
# onto a, the file nearest the corner.
glide 60 -10 -10
hear_position
note "at the corner: $POSITION"
position_holds -300 -300 || fail "the margin did not hold the position at (-300, -300): $POSITION"
xdotool click 3
hear_position
position_holds 0 0 || fail "the right click did not snap onto a at (0, 0): $POSITION"
echo "pointer_audio: ok"
