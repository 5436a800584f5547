#!/usr/bin/env bash
# Search, jumps, F5 and names on arrival on the real program with the real
# voxlet, on a generated drum library of 522 files in nested folders:
#   search.sh search|escape|jumps|arrange|arrival
# Every announcement is read back from the voxlet wrapper's log (see
# e2e/lib/program_folder.py, "logged"), which also tells how each voxlet
# ended: 0 after speaking to the end, 143 when a stop cut it off. Where the
# position is comes from Tab; expected cells from the listed count and the
# board's rules, expected matches from the library's own list of paths.
source "$TF_SOURCE/e2e/lib/common.sh"

HERE=$(dirname "$0")
LIB=$WORK/library
PROGRAM=$WORK/program

vlog() { tr '\0' '\n' <"$PROGRAM/voxlet.log" 2>/dev/null || true; }
starts() { vlog | grep -c '^[0-9]* start ' || true; }

# Presses KEY (xdotool key names) and waits for COUNT voxlet starts, no more;
# sets SAID to the last text spoken and SAID_PID to its voxlet.
press() {
  local want=$1 key=$2 before line
  before=$(starts)
  xdotool key "$key"
  for _ in $(seq 200); do (($(starts) >= before + want)) && break; sleep 0.05; done
  sleep 0.3
  (($(starts) == before + want)) || fail "$key started $(($(starts) - before)) voxlets, not $want"
  SAID='' SAID_PID=''
  ((want > 0)) || return 0
  line=$(vlog | grep '^[0-9]* start ' | sed -n "$((before + want))p")
  SAID_PID=${line%% *}
  SAID=${line#* start 100,2,}
}

expect_say() {
  press 1 "$1"
  note "$1: $SAID"
  [[ $SAID == "$2" ]] || fail "$1 said '$SAID', not '$2'"
}

# Tab: sets AT_NAME, AT_COL, AT_ROW; the position lies on the file.
tab() {
  press 1 Tab
  [[ $SAID =~ ^(.*),\ column\ ([0-9]+)\ row\ ([0-9]+),\ ([0-9]+)\ away$ ]] || fail "Tab said '$SAID'"
  AT_NAME=${BASH_REMATCH[1]} AT_COL=${BASH_REMATCH[2]} AT_ROW=${BASH_REMATCH[3]}
  [[ ${BASH_REMATCH[4]} == 0 ]] || fail "the position lies off its file: $SAID"
}

# Types a query after '/', each key saying the query so far.
search_for() {
  local query=$1 k ch key
  expect_say slash "Search"
  for ((k = 0; k < ${#query}; k++)); do
    ch=${query:k:1}
    key=$ch
    [[ $ch == " " ]] && key=space
    expect_say "$key" "${query:0:k+1}"
  done
}

start_library() {
  make_program_folder "$PROGRAM" logged
  FILES=$(python3 "$HERE/kit_library.py" "$LIB")
  start_tonefield "$PROGRAM" --recursive "$LIB" "$@"
  for _ in $(seq 100); do vlog | grep -q "start 100,2,Showing all, $FILES files" && break; sleep 0.1; done
  vlog | grep -q "start 100,2,Showing all, $FILES files" || fail "no start-up announcement: $(vlog)"
  SIDE=$(python3 -c "import math; print(math.isqrt($FILES) + 1)")
}

end_program() {
  expect_say Escape "Goodbye"
  wait_tonefield_ended 5
}

# The cell a key reaches from AT_COL, AT_ROW on the board of FILES files
# filled row by row on a used square of SIDE: the nearest file to where the
# key puts the position, the lowest column and then row among equals.
expected_cell() {
  python3 - "$1" "$AT_COL" "$AT_ROW" "$FILES" "$SIDE" <<'PY'
import math, sys
key, col, row, n, side = sys.argv[1], *map(int, sys.argv[2:])
filled = lambda c, r: 1 <= c <= side and 1 <= r <= side and (r - 1) * side + c - 1 < n
steps = {"ctrl+Right": (5, 0), "ctrl+Left": (-5, 0), "ctrl+Down": (0, 5), "ctrl+Up": (0, -5)}
if key in steps:
    x, y = col + steps[key][0], row + steps[key][1]
elif key == "Home":
    x, y = 1, 1
elif key == "End":
    x, y = (n - 1) % side + 1, (n - 1) // side + 1
elif key == "Prior":
    x, y = col, 1
else:  # Next
    x, y = col, max(r for r in range(1, side + 1) if filled(col, r))
cells = [(math.floor(math.hypot((c - x) * 550, (r - y) * 550)), c, r)
         for c in range(1, side + 1) for r in range(1, side + 1) if filled(c, r)]
_, c, r = min(cells)
print(c, r)
PY
}

case ${1:-} in
  search)
    start_library
    query="acoustic bd"
    # The library's own paths that hold both words, without regard to case,
    # named as announcements name them: a name that two files share comes
    # with its folder.
    mapfile -t wanted < <(python3 "$HERE/kit_library.py" "$LIB" --paths | python3 -c '
import collections
import sys
words = sys.argv[1].split()
paths = [p for p in sys.stdin.read().split("\n") if p]
def name(p):
    return p.rsplit("/", 1)[1][:-4]
shared = collections.Counter(name(p) for p in paths)
for p in paths:
    if all(w in p.lower() for w in words):
        print(name(p) + " in " + p.rsplit("/", 1)[0] if shared[name(p)] > 1 else name(p))' "$query" | sort)
    n=${#wanted[@]}
    note "$n files hold '$query'"
    ((n > 1)) || fail "the library has no matches to walk"
    search_for "$query"
    expect_say Return "$n matches"
    tab
    names=("$AT_NAME") cells=("$AT_ROW $AT_COL")
    for ((i = 2; i <= n; i++)); do
      press 1 period
      [[ $SAID =~ ^(.*),\ $i\ of\ $n$ ]] || fail "period said '$SAID', not a name and '$i of $n'"
      name=${BASH_REMATCH[1]}
      tab
      [[ $AT_NAME == "$name" ]] || fail "period named $name, Tab $AT_NAME"
      names+=("$AT_NAME") cells+=("$AT_ROW $AT_COL")
    done
    note "walked: ${names[*]}"
    # The matches come in the board's cell order, row by row, each once.
    printf '%s\n' "${cells[@]}" | sort -n -k1,1 -k2,2 -c || fail "not in cell order: ${cells[*]}"
    (($(printf '%s\n' "${cells[@]}" | sort -u | wc -l) == n)) || fail "a cell came twice: ${cells[*]}"
    [[ $(printf '%s\n' "${names[@]}" | sort) == "$(printf '%s\n' "${wanted[@]}")" ]] ||
      fail "matched ${names[*]}, not ${wanted[*]}"
    # Forward past the last wraps to the first; back from the first to the last.
    expect_say period "${names[0]}, 1 of $n"
    tab
    [[ "$AT_ROW $AT_COL" == "${cells[0]}" ]] || fail "the wrap went to $AT_COL,$AT_ROW"
    expect_say comma "${names[n - 1]}, $n of $n"
    tab
    [[ "$AT_ROW $AT_COL" == "${cells[n - 1]}" ]] || fail "back went to $AT_COL,$AT_ROW"
    expect_say comma "${names[n - 2]}, $((n - 1)) of $n"
    end_program
    ;;
  escape)
    start_library
    search_for "sn"
    expect_say BackSpace "s"
    expect_say Escape "Search cancelled"
    sleep 0.5
    kill -0 "$TF_PID" 2>/dev/null || fail "Escape during a search ended the program"
    tab
    note "after the cancelled search: $SAID"
    # The letter keys filter again.
    expect_say s "Starting with S, $(python3 "$HERE/kit_library.py" "$LIB" --paths |
      awk -F/ 'tolower(substr($NF, 1, 1)) == "s"' | wc -l) files"
    end_program
    ;;
  jumps)
    start_library
    press 0 Home
    tab
    [[ "$AT_COL $AT_ROW" == "1 1" ]] || fail "Home went to $AT_COL,$AT_ROW"
    for key in ctrl+Right ctrl+Down ctrl+Down ctrl+Right End Prior Next ctrl+Right Next \
      ctrl+Left ctrl+Up ctrl+Up Home ctrl+Left ctrl+Up End ctrl+Down; do
      read -r want_col want_row <<<"$(expected_cell "$key")"
      from="$AT_COL,$AT_ROW"
      press 0 "$key"
      tab
      note "$key from $from: $AT_NAME at $AT_COL,$AT_ROW"
      [[ "$AT_COL $AT_ROW" == "$want_col $want_row" ]] ||
        fail "$key from $from went to $AT_COL,$AT_ROW, not $want_col,$want_row"
    done
    end_program
    ;;
  arrange)
    start_library
    search_for "silence"
    expect_say Return "1 match"
    tab
    before="$AT_COL,$AT_ROW"
    # The analysis of the short files may end before the next look.
    xdotool key F5
    for _ in $(seq 600); do vlog | grep -q "start 100,2,Arranged by sound, $FILES files" && break; sleep 0.1; done
    vlog | grep -q "start 100,2,Arranged by sound, $FILES files" || fail "never arranged"
    tab
    note "silence: $before by name, $AT_COL,$AT_ROW by sound"
    [[ $AT_NAME == silence ]] || fail "after the analysis the position is on $AT_NAME"
    search_for "triangle"
    expect_say Return "1 match"
    tab
    by_sound="$AT_COL,$AT_ROW"
    expect_say F5 "Arranged by name, $FILES files"
    tab
    note "Triangle Long: $by_sound by sound, $AT_COL,$AT_ROW by name"
    [[ $AT_NAME == "Triangle Long" ]] || fail "F5 to name order left the position on $AT_NAME"
    expect_say F5 "Arranged by sound, $FILES files"
    tab
    [[ $AT_NAME == "Triangle Long" && "$AT_COL,$AT_ROW" == "$by_sound" ]] ||
      fail "F5 to the kept arrangement left the position on $AT_NAME at $AT_COL,$AT_ROW"
    end_program
    ;;
  arrival)
    start_library --speak-steps
    press 1 Home
    home_name=$SAID
    arrivals=("$SAID_PID")
    tab
    [[ $AT_NAME == "$home_name" && "$AT_COL $AT_ROW" == "1 1" ]] || fail "Home said $home_name at $AT_COL,$AT_ROW"
    # Four quick steps: each names its file and cuts off the one before.
    before=$(starts)
    xdotool key --delay 120 Right Right Right Right
    for _ in $(seq 200); do (($(starts) >= before + 4)) && break; sleep 0.05; done
    mapfile -t walk < <(vlog | grep '^[0-9]* start ' | tail -n +$((before + 1)))
    ((${#walk[@]} == 4)) || fail "four steps started ${#walk[@]} voxlets: ${walk[*]}"
    for line in "${walk[@]}"; do arrivals+=("${line%% *}"); done
    walk_names=("${walk[@]#* start 100,2,}")
    # Every voxlet of the walk ends, the last one by itself.
    for _ in $(seq 300); do (($(vlog | grep -c '^[0-9]* end ') >= $(starts))) && break; sleep 0.05; done
    tab
    [[ $AT_NAME == "${walk_names[3]}" && "$AT_COL $AT_ROW" == "5 1" ]] ||
      fail "the walk ended on $AT_NAME at $AT_COL,$AT_ROW, its last name was ${walk_names[3]}"
    verdict=$(vlog | python3 -c '
import sys
pids = sys.argv[1:]
events = [line.split(" ", 2) for line in sys.stdin.read().split("\n") if line]
at = {(pid, kind): k for k, (pid, kind, _) in enumerate(events)}
status = {pid: rest for pid, kind, rest in events if kind == "end"}
stopped = 0
for older, newer in zip(pids, pids[1:]):
    if (older, "end") not in at:
        sys.exit(f"voxlet {older} never ended")
    if at[(older, "end")] > at[(newer, "start")]:
        if status[older] != "143":
            sys.exit(f"voxlet {older} still spoke when {newer} started and ended {status[older]}")
        stopped += 1
    elif status[older] != "0":
        sys.exit(f"voxlet {older} ended {status[older]} before {newer} started")
if status.get(pids[-1]) != "0":
    sys.exit(f"the last name ended {status.get(pids[-1])}")
print(f"stopped={stopped} of {len(pids) - 1}")
' "${arrivals[@]}") || fail "$verdict"
    note "names ${walk_names[*]}: $verdict"
    [[ $verdict != stopped=0\ * ]] || fail "no name was still speaking when the next step came"
    # F9 switches them off and on; the names belong to the cells walked.
    expect_say F9 "Names off"
    press 0 Left
    expect_say F9 "Names on"
    expect_say Left "${walk_names[1]}"
    expect_say Right "${walk_names[2]}"
    xdotool click 3
    sleep 0.5
    [[ $(vlog | grep '^[0-9]* start ' | tail -n1) == *" start 100,2,${walk_names[2]}" ]] ||
      fail "a right click did not name ${walk_names[2]}"
    search_for "silence"
    expect_say Return "1 match, silence"
    end_program
    ;;
  *) fail "usage: search.sh search|escape|jumps|arrange|arrival" ;;
esac
echo "search $1: ok"
