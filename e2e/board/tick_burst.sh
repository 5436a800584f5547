#!/usr/bin/env bash
# Several pointer events within one tick, after the warp's own event anchored
# at the window centre, each add their whole offset from that anchor: five
# one-pixel steps move the position 1 + 2 + 3 + 4 + 5 = 15 units, not 5.
# pointer_burst.py sees the tick's warp from outside, sends the five steps a
# few ms apart right after it, and tells whether a later warp came between
# them; such an attempt proves nothing and is made again.
source "$TF_SOURCE/e2e/board/board_lib.sh"

ATTEMPTS=10 ENOUGH=3 COUNT=5 GAP_MS=6
WHOLE=$((COUNT * (COUNT + 1) / 2))

start_board
reach_between_a_and_d
note "start: $POSITION"
whole=0 fewer=0 straddled=0
for attempt in $(seq "$ATTEMPTS"); do
  # Steps back and forth around x = 0, and nudges up and down in turn, so a
  # and d stay heard.
  if ((POS_X <= 0)); then step=1 hand=right; else step=-1 hand=left; fi
  nudge=$((attempt % 2 ? 1 : -1))
  before=$POSITION
  burst=$(python3 "$E2E_LIB/pointer_burst.py" "$step" "$COUNT" "$GAP_MS" "$nudge") ||
    fail "the tick's warp was never seen"
  hear_position
  read -r verdict along across <<<"$(judge_move "$before" "$POSITION" "$hand")"
  IFS=. read -r along_lo _ along_hi <<<"${along#along=}"
  IFS=. read -r across_lo _ across_hi <<<"${across#across=}"
  note "attempt $attempt, $burst: $POSITION ($verdict $along $across)"
  if [[ $burst == burst=straddled* ]]; then
    straddled=$((straddled + 1))
    continue
  fi
  # Whatever the events delivered, the rule adds 0 to WHOLE units along the
  # burst, and the nudge 0 or 1 across it.
  ((along_hi >= 0 && along_lo <= WHOLE)) ||
    fail "$COUNT one-pixel steps in one tick moved the position $along_lo..$along_hi units $hand; the anchor rule allows 0..$WHOLE"
  ((across_hi >= -1 && across_lo <= 1)) ||
    fail "a burst $hand moved the position $across_lo..$across_hi units across: $before -> $POSITION"
  if ((along_lo <= WHOLE && WHOLE <= along_hi)); then
    whole=$((whole + 1))
    ((whole >= ENOUGH)) && break
  else
    fewer=$((fewer + 1))
  fi
  between_a_and_d || reach_between_a_and_d
done
note "whole sums $whole, fewer events counted $fewer, straddled $straddled"
((whole > 0)) || fail "in $ATTEMPTS attempts $COUNT one-pixel steps within one tick never added up to $WHOLE"
echo "tick_burst: ok"
