#!/usr/bin/env bash
# The orientation keys, the edge cue and the steady pointer on the real
# program, with the recording voxlet stand-in and the captured board:
#   orientation.sh keys|edge|nocue|steady|strict
# Every expectation comes from where the sound places the position.
source "$TF_SOURCE/e2e/board/board_lib.sh"

CUE_HZ=180  # the generated bump's tone

# Presses KEY and prints the one text it made voxlet speak ("" for none).
say() {
  local before after
  before=$(spoken "$BOARD_DIR" | wc -l)
  xdotool key "$1"
  sleep 0.4
  after=$(spoken "$BOARD_DIR" | wc -l)
  ((after <= before + 1)) || fail "$1 spoke $((after - before)) texts"
  ((after == before)) || spoken "$BOARD_DIR" | tail -n1 | sed 's/^100,2,//'
}

# Arrow steps snap onto a file: Up and Left twice lead to a at (0, 0).
onto_a() {
  xdotool key Up Up Left Left
  sleep 0.2
  hear_position
  position_holds 0 0 || fail "the arrows did not snap onto a: $POSITION"
}

# What F2 says at POSITION, or "" when the fitting positions disagree: the
# files within 500 of it, left to right by x.
expected_playing() {
  python3 - "$POSITION" "${BOARD[@]}" <<'PY'
import math, sys
f = {k: int(float(v)) for k, v in (p.split("=") for p in sys.argv[1].split())}
cells = [(n, int(x), int(y)) for n, (_, x, y) in zip("abcd", (b.split(":") for b in sys.argv[2:]))]
def heard(x, y):
    near = [(cx - x, n) for n, cx, cy in cells if math.floor(math.hypot(cx - x, cy - y)) < 500]
    return [n for _, n in sorted(near)]
corners = {tuple(heard(x, y)) for x in (f["xmin"], f["xmax"]) for y in (f["ymin"], f["ymax"])}
print("Playing " + ", ".join(corners.pop()) if len(corners) == 1 and () not in corners else "")
PY
}

# Records SECONDS while running the rest of the line; prints edge_cues.py's verdict.
cues_during() {
  local seconds=$1
  shift
  record "$seconds" "$WORK/cues.raw" &
  local rec=$!
  sleep 0.3
  "$@"
  wait "$rec"
  python3 "$TF_SOURCE/e2e/orientation/edge_cues.py" "$WORK/cues.raw" "$CUE_HZ"
}

push_left_then_right() {
  glide 40 -20 0
  sleep 0.5
  glide 40 -20 0
  sleep 0.5
  glide 60 20 0
  sleep 0.5
  glide 60 20 0
  sleep 0.5
}

# Ten moves of DX, DY px, 200 ms apart.
slow() { local a=(); for _ in $(seq 10); do a+=(sleep 0.2 mousemove_relative -- "$1" "$2"); done; xdotool "${a[@]:2}"; }

# Moves by the hand and sets MOVED to the distance the sound heard it go along AXIS.
moved() {
  local axis=$1 before_x=$POS_X before_y=$POS_Y
  shift
  "$@"
  sleep 0.2
  hear_position
  if [[ $axis == x ]]; then MOVED=$((POS_X - before_x)); else MOVED=$((POS_Y - before_y)); fi
}

# Prints what lies in the runtime folder (its top level, the single-copy lock
# left out) and everything in the private temporary folder TF_TMP.
files_now() {
  (cd "$XDG_RUNTIME_DIR" && find . -mindepth 1 -maxdepth 1 ! -name 'tonefield-*.lock' | sed 's|^|runtime |')
  (cd "$TF_TMP" && find . -mindepth 1 | sed 's|^|tmp |')
}

# Fails when a file appeared since files_now printed BEFORE; WHEN says when.
no_new_files() {
  local new
  new=$(comm -13 <(sort <<<"$1") <(files_now | sort))
  [[ -z $new ]] || fail "tonefield left files $2: $new"
}

within() { python3 -c "import sys; sys.exit(0 if abs($1 - $2) <= 0.05 * abs($2) else 1)"; }

case ${1:-} in
  keys)
    start_board
    onto_a
    expect_say Tab "a, column 1 row 1, 0 away"
    expect_say F2 "Playing a"
    expect_say F3 "None selected"
    xdotool key Right Return
    sleep 0.2
    xdotool key Left shift+Return
    expect_say F3 "2 selected: b, a"
    expect_say F4 "Showing all, 4 files, 3 by 2"
    expect_say F10 "Speech interrupts"
    expect_say F10 "Speech waits"
    # Somewhere between a and b, where the sound tells which files play.
    for _ in $(seq 6); do
      glide 6 4 0
      sleep 0.2
      hear_position
      want=$(expected_playing)
      [[ -n $want ]] && break
    done
    [[ -n $want ]] || fail "the sound never told which files play: $POSITION"
    note "at $POSITION"
    expect_say F2 "$want"
    here=$(say Tab)
    note "Tab: $here"
    python3 - "$POSITION" "$here" "${BOARD[@]}" <<'PY' || fail "Tab said '$here' at $POSITION"
import math, re, sys
f = {k: int(float(v)) for k, v in (p.split("=") for p in sys.argv[1].split())}
m = re.fullmatch(r"(\w), column (\d+) row (\d+), (\d+) away", sys.argv[2])
cells = {n: (int(x), int(y)) for n, (_, x, y) in zip("abcd", (b.split(":") for b in sys.argv[3:]))}
name, col, row, d = m.group(1), int(m.group(2)), int(m.group(3)), int(m.group(4))
cx, cy = cells[name]
assert (col, row) == (cx // 550 + 1, cy // 550 + 1)
ds = [math.floor(math.hypot(cx - x, cy - y)) for x in (f["xmin"], f["xmax"]) for y in (f["ymin"], f["ymax"])]
assert min(ds) <= d <= max(ds) or f["xmin"] <= cx <= f["xmax"]
PY
    xdotool key B
    sleep 0.3
    expect_say F4 "Starting with B, 1 files, 1 by 1"
    ;;
  edge)
    start_board --edge-cue
    onto_a
    verdict=$(cues_during 6.5 push_left_then_right)
    note "cues: $verdict"
    [[ $verdict == "cues=2 sides=LR "* ]] || fail "not one cue on the left, then one on the right: $verdict"
    expect_say F8 "Edge cue off"
    verdict=$(cues_during 6.5 push_left_then_right)
    note "after F8: $verdict"
    [[ $verdict == "cues=0 "* ]] || fail "an edge cue after F8 turned it off: $verdict"
    expect_say F8 "Edge cue on"
    ;;
  nocue)
    # Without options: no cue, and no file of the program's own at any time.
    TF_TMP=$WORK/tmp
    mkdir -p "$TF_TMP"
    before=$(files_now)
    TMPDIR=$TF_TMP start_board
    no_new_files "$before" "at start"
    onto_a
    verdict=$(cues_during 6.5 push_left_then_right)
    note "cues: $verdict"
    [[ $verdict == "cues=0 "* ]] || fail "an edge cue without --edge-cue: $verdict"
    # Arrow steps on an empty board (no file starts with Z) meet the margin.
    expect_say z "Starting with Z, 0 files"
    verdict=$(cues_during 2.5 xdotool key --delay 300 Left Right Up Down)
    note "arrows on an empty board: $verdict"
    [[ $verdict == "cues=0 "* ]] || fail "an edge cue from the arrows without --edge-cue: $verdict"
    no_new_files "$before" "while running"
    xdotool key Escape
    wait_tonefield_ended 3
    no_new_files "$before" "after the end"
    ;;
  steady)
    start_board --steady-pointer
    onto_a
    for m in "x slow 20 0 - 200" "x slow -20 0 - -200" "x glide 12 10 0 120" "x glide 12 -10 0 -120" \
      "y slow 0 20 - 200" "y slow 0 -20 - -200" "y glide 12 0 10 120" "y glide 12 0 -10 -120"; do
      read -r axis how a b c want <<<"$m"
      if [[ $how == slow ]]; then moved "$axis" slow "$a" "$b"; else moved "$axis" glide "$a" "$b" "$c"; fi
      got=$MOVED
      note "$how along $axis, wanting $want: moved $got ($POSITION)"
      within "$got" "$want" || fail "$how along $axis moved $got, not $want within 5%"
    done
    ;;
  strict)
    start_board --strict --steady-pointer --edge-cue
    onto_a
    for key in Tab F1 F2 F3 F4 F7 F8 F10 F11; do
      got=$(say "$key")
      [[ -z $got ]] || fail "$key spoke '$got' under --strict"
    done
    verdict=$(cues_during 6.5 push_left_then_right)
    note "cues: $verdict"
    [[ $verdict == "cues=0 "* ]] || fail "an edge cue under --strict: $verdict"
    onto_a
    moved x slow 20 0
    got=$MOVED
    note "slow moves under --strict: $got"
    ! within "$got" 200 || fail "the steady pointer moved 200 under --strict"
    ;;
  *) fail "usage: orientation.sh keys|edge|nocue|steady|strict" ;;
esac
echo "orientation $1: ok"
