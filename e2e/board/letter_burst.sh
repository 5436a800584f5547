#!/usr/bin/env bash
# Two letter keys in one burst, about 1 ms apart: the second arrives while
# the first one's layout runs. Each is handled in turn, so the board says
# both layouts in the order typed, and the one it ends with is the one it
# holds: F4 then tells the same filter and count, with the columns by rows
# that letter's board has (F4 after that letter alone, measured first). The
# letters' counts differ (7 files start with t, 4 with k), so a layout that
# said one letter's name over another's listing shows. Each order, four
# times.
source "$TF_SOURCE/e2e/lib/common.sh"

ROUNDS=4
# Many other files make each listing take a few milliseconds, time enough
# for the second key of a burst to arrive while the first one is laid out.
declare -A COUNT=([t]=7 [k]=4 [a]=3000 [m]=3)

dir=$WORK/letters
make_program_folder "$dir" numbered
sox -q -n -r 48000 -c 1 -b 16 "$WORK/silence.wav" trim 0 1
for letter in "${!COUNT[@]}"; do
  python3 -c 'import os, sys
for k in range(1, int(sys.argv[3]) + 1): os.link(sys.argv[1], "%s%d.wav" % (sys.argv[2], k))' \
    "$WORK/silence.wav" "$dir/$letter" "${COUNT[$letter]}"
done
start_tonefield "$dir"
xdotool windowactivate --sync "$TF_WINDOW"

# What was said, in the order tonefield started the voxlets: by process id,
# counted from the first one's (the start-up announcement, long before the
# others), so that ids that wrap past pid_max keep their order.
said_in_order() {
  spoken "$dir" | awk -v max="$(cat /proc/sys/kernel/pid_max)" '
    NR == 1 { first = $1 }
    { id = $1; sub(/^[0-9]+ /, ""); printf "%d %s\n", (id - first + max) % max, $0 }' |
    sort -n -k1,1 | cut -d' ' -f2-
}
announcements() { said_in_order | grep -E '^100,2,(Showing all|Starting with [A-Z]), [0-9]+ files$' | sed 's/^100,2,//' || true; }
boards() { said_in_order | grep -E '^100,2,(Showing all|Starting with [A-Z]), [0-9]+ files, [0-9]+ by [0-9]+$' | sed 's/^100,2,//' || true; }
# Waits up to 5 s for COUNT lines of the kind LIST prints: wait_lines LIST COUNT
wait_lines() {
  for _ in $(seq 100); do
    (($($1 | wc -l) >= $2)) && return 0
    sleep 0.05
  done
  return 1
}
# Presses F4 and prints what it says.
say_board() {
  local before
  before=$(boards | wc -l)
  xdotool key F4
  wait_lines boards $((before + 1)) || fail "F4 said nothing"
  boards | tail -n1
}
upper() { tr '[:lower:]' '[:upper:]' <<<"$1"; }

wait_lines announcements 1 || fail "no start-up announcement"
# Each letter alone, slowly: its announcement, and what F4 says of its board.
declare -A BOARD
for letter in t k; do
  before=$(announcements | wc -l)
  xdotool key "$letter"
  wait_lines announcements $((before + 1)) || fail "$letter said nothing"
  said=$(announcements | tail -n1)
  [[ $said == "Starting with $(upper "$letter"), ${COUNT[$letter]} files" ]] || fail "$letter alone says '$said'"
  BOARD[$letter]=$(say_board)
  [[ ${BOARD[$letter]} == "$said, "* ]] || fail "after '$said' F4 says '${BOARD[$letter]}'"
  note "$letter alone: '$said', F4 '${BOARD[$letter]}'"
done

wrong=()
for round in $(seq "$ROUNDS"); do
  for pair in "t k" "k t"; do
    read -r first second <<<"$pair"
    before=$(announcements | wc -l)
    xdotool key --delay 0 "$first" "$second"
    wait_lines announcements $((before + 2)) || true
    # Anything later than the two would be said by now.
    sleep 0.5
    burst=$(announcements | tail -n +$((before + 1)))
    board=$(say_board)
    last=$(tail -n1 <<<"$burst")
    expected="Starting with $(upper "$first"), ${COUNT[$first]} files
Starting with $(upper "$second"), ${COUNT[$second]} files"
    note "round $round, '$first$second': said $(paste -sd '|' <<<"$burst"), F4 '$board'"
    why=()
    [[ $burst == "$expected" ]] || why+=("said $(paste -sd '|' <<<"$burst"), not $(paste -sd '|' <<<"$expected")")
    if [[ $board != "$last, "* ]]; then
      why+=("last said '$last', then F4 says '$board'")
    elif [[ $board != "${BOARD[$second]}" ]]; then
      why+=("F4 says '$board', after $second alone it said '${BOARD[$second]}'")
    fi
    ((${#why[@]} == 0)) || wrong+=("round $round, '$first$second': $(IFS=';' && echo "${why[*]}")")
  done
done
((${#wrong[@]} == 0)) || fail "${#wrong[@]} of $((ROUNDS * 2)) bursts went wrong:$(printf '\n  %s' "${wrong[@]}")"
echo "letter_burst: ok"
