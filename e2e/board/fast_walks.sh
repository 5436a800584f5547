#!/usr/bin/env bash
# Fast walks with the arrow keys on one board of 100 files, one after another
# as a user makes them: runs of 3, 6 and 12 steps in all four directions, the
# steps about 40, 60 and 100 ms apart (faster than, about as fast as and
# slower than the 50 ms tick), then each arrow held for a second, so that the
# X server's auto-repeat steps every 40 ms after its delay. After each walk the
# position rests: Tab names the file it rests on, 0 away, and the capture must
# hear that file, wherever the walk took the position, at the level a file
# has on its own cell (the start, measured first) in both channels, and no
# other file. Each file is a sine of its own frequency, so the capture tells
# which file plays and how loud on each side (see e2e/lib/rest_levels.py).
source "$TF_SOURCE/e2e/lib/common.sh"

FILES=100 FIRST_HZ=400 STEP_HZ=20
INTERVALS_MS=(40 60 100)
RUNS=(3 6 12)
DIRECTIONS=(Right Left Down Up)
HOLD_S=1

dir=$WORK/walks
make_program_folder "$dir" recording
for ((k = 0; k < FILES; k++)); do
  sine_wav "$(printf '%s/f%03d.wav' "$dir" "$k")" $((FIRST_HZ + k * STEP_HZ)) 1
done
start_tonefield "$dir"
xdotool windowactivate --sync "$TF_WINDOW"
xset r on
note "X server auto-repeat: $(xset q | grep -o 'auto repeat delay: *[0-9]* *repeat rate: *[0-9]*' | tr -s ' ')"

rests=$WORK/rests.tsv
: >"$rests"
said=0
# Rests after a walk: asks Tab where the position is and records the board.
# Sets COLUMN and ROW from what Tab said.
rest() {
  local label=$1 here
  sleep 0.4
  xdotool key Tab
  said=$((said + 1))
  for _ in $(seq 50); do
    (($(spoken "$dir" | grep -c ', column ' || true) >= said)) && break
    sleep 0.05
  done
  here=$(spoken "$dir" | grep ', column ' | sed -n "${said}p")
  here=${here#100,2,}
  [[ -n $here ]] || fail "$label: Tab said nothing"
  record 0.7 "$WORK/rest-$said.raw"
  printf '%s\t%s\t%s\n' "$label" "$here" "$WORK/rest-$said.raw" >>"$rests"
  COLUMN=$(sed -nE 's/.*, column ([0-9]+) row ([0-9]+), .*/\1/p' <<<"$here")
  ROW=$(sed -nE 's/.*, column ([0-9]+) row ([0-9]+), .*/\2/p' <<<"$here")
}

rest "start"
for ms in "${INTERVALS_MS[@]}"; do
  for steps in "${RUNS[@]}"; do
    for key in "${DIRECTIONS[@]}"; do
      keys=()
      for _ in $(seq "$steps"); do keys+=("$key"); done
      xdotool key --delay "$ms" "${keys[@]}"
      rest "$steps x $key ${ms}ms"
    done
  done
done

# Left and Up first, so that Right and Down have the board to cross.
repeated=no
for key in Left Right Up Down; do
  before="$COLUMN $ROW"
  xdotool keydown "$key"
  sleep "$HOLD_S"
  xdotool keyup "$key"
  rest "$key held ${HOLD_S}s"
  note "$key held: column row $before -> $COLUMN $ROW"
  read -r c r <<<"$before"
  (((COLUMN - c) ** 2 + (ROW - r) ** 2 > 1)) && repeated=yes
done

python3 "$E2E_LIB/rest_levels.py" "$FIRST_HZ" "$STEP_HZ" "$FILES" "$rests" || fail "the board is not heard where the walks rest"
[[ $repeated == yes ]] || fail "no held key moved the position more than one cell: the X server did not repeat it"
echo "fast_walks: ok"
