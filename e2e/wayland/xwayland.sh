#!/usr/bin/env bash
# Tonefield on a Wayland session through Xwayland (Qt's xcb platform, which
# it picks there by itself), its pointer moved from the compositor's side:
#   xwayland.sh start|glides|slow|steady-fast|steady-slow|keys
# Positions are read back from the program: Tab's answer, or where the sound
# places the listening position (e2e/lib/position.py).
source "$TF_SOURCE/e2e/board/board_lib.sh"
source "$TF_SOURCE/e2e/wayland/wayland_lib.sh"

# The board scripts steer with xdotool, which moves X's pointer behind the
# compositor's back; here the compositor's pointer moves.
glide() { vp_glide "$1" "$2" "$3" 10; }
# COUNT moves of DX, DY px, each in a tick of its own.
slow_moves() { vp_glide "$1" "$2" "$3" 200; }

# Nine files, 4 by 3; the board's used square is 4 by 4, so the start is its
# centre (825, 825), 388 units from n6 at (550, 550), the nearest file.
NINE_START="n6, column 2 row 2, 388 away"
# 275 units right of the start, (1100, 825): n7 at (1100, 550) is 275 away.
NINE_RIGHT="n7, column 3 row 2, 275 away"
start_nine() {
  dir=$WORK/nine
  make_program_folder "$dir" recording
  for k in 1 2 3 4 5 6 7 8 9; do sine_wav "$dir/n$k.wav" $((300 + 40 * k)) 1; done
  vpointer_start
  wl_start_tonefield "$dir" "$@"
  [[ $(sway_window_of "$TF_PID") == *" xwayland" ]] || fail "tonefield does not run through Xwayland"
}

# The board of the pointer scripts (board_lib.sh), with the arrows onto a.
start_abcd() {
  make_program_folder "$BOARD_DIR" recording
  local names=(a b c d) k
  for k in "${!names[@]}"; do sine_wav "$BOARD_DIR/${names[k]}.wav" "${BOARD[k]%%:*}"; done
  vpointer_start
  wl_start_tonefield "$BOARD_DIR" "$@"
  spoken "$BOARD_DIR" | grep -qx '100,2,Showing all, 4 files' || fail "no start-up announcement"
  wl_keys Up Up Left Left
  hear_position
  position_holds 0 0 || fail "the arrows did not snap onto a: $POSITION"
}

# Tab's answer must be TEXT: expect_tab TEXT WHEN
expect_tab() {
  local got
  got=$(wl_say_in "$dir" Tab)
  note "$2: $got"
  [[ $got == "$1" ]] || fail "$2: Tab said '$got', not '$1'"
}

# Moves the hand HAND with the rest of the line and fails on a verdict other
# than one of ALLOWED (a |-list): hand_moves HAND ALLOWED COMMAND...
hand_moves() {
  local hand=$1 allowed=$2 before verdict
  shift 2
  before=$POSITION
  "$@"
  hear_position
  verdict=$(judge_move "$before" "$POSITION" "$hand")
  note "$hand ($*): $verdict: $before -> $POSITION"
  [[ "|$allowed|" == *"|${verdict%% *}|"* ]] || fail "moving $hand ($*) moved the position $verdict"
}

case ${1:-} in
  start)
    start_nine
    # Without input, and again after a second with the pointer held on the window.
    expect_tab "$NINE_START" "at the start"
    sleep 1
    expect_tab "$NINE_START" "a second later"
    ;;
  steady-fast)
    start_nine --steady-pointer
    expect_tab "$NINE_START" "at the start"
    glide 25 11 0
    expect_tab "$NINE_RIGHT" "fast, 275 right"
    glide 25 -11 0
    expect_tab "$NINE_START" "fast, 275 back"
    ;;
  steady-slow)
    # Switched on by F7 this time.
    start_nine
    [[ $(wl_say_in "$dir" F7) == "Steady pointer" ]] || fail "F7 did not switch the steady pointer on"
    expect_tab "$NINE_START" "at the start"
    slow_moves 25 11 0
    expect_tab "$NINE_RIGHT" "slow, 275 right"
    slow_moves 25 -11 0
    expect_tab "$NINE_START" "slow, 275 back"
    ;;
  glides)
    start_abcd
    # On a, the sound tells how far below or above a's row the position lies,
    # but not which: d, 550 away, is silent. 220 below a, with d 330 away,
    # both are heard, a's pan tells x and the two volumes tell y, and every
    # glide below stays where they do. The steady pointer (F7) takes the
    # position there exactly, a move a tick; Tab says it is.
    dir=$BOARD_DIR
    [[ $(wl_say_in "$dir" F7) == "Steady pointer" ]] || fail "F7 did not switch the steady pointer on"
    slow_moves 20 0 11
    [[ $(wl_say_in "$dir" F7) == "Pointer as set" ]] || fail "F7 did not switch the steady pointer off"
    expect_tab "a, column 1 row 1, 220 away" "220 below a"
    hear_position
    position_holds 0 220 || fail "the sound does not place the position 220 below a: $POSITION"
    for _ in 1 2; do
      hand_moves right with glide 12 3 0
      hand_moves left with glide 12 -3 0
    done
    hand_moves down with glide 10 0 10
    hand_moves up with glide 10 0 -10
    ;;
  slow)
    start_abcd
    hand_moves right "with|still" slow_moves 10 20 0
    hand_moves left "with|still" slow_moves 10 -20 0
    hand_moves down "with|still" slow_moves 10 0 20
    hand_moves up "with|still" slow_moves 10 0 -20
    ;;
  keys)
    # With clipholder beside it, as installed: the selection outlives the program.
    mkdir -p "$BOARD_DIR"
    cp "$TF_BUILD/bin/clipholder" "$BOARD_DIR/"
    start_abcd
    dir=$BOARD_DIR
    expect_tab "a, column 1 row 1, 0 away" "on a"
    wl_keys Right Return
    [[ $(wl_say_in "$dir" F3) == "1 selected: b" ]] || fail "Right and Enter did not select b"
    wl_keys Left shift+Return
    [[ $(wl_say_in "$dir" F3) == "2 selected: b, a" ]] || fail "Left and Shift+Enter did not add a"
    want=$(printf 'file://%s\n' "$dir/b.wav" "$dir/a.wav")
    # The clipboard, read by a Wayland client through the compositor.
    clipboard_is() {
      local types got
      for _ in $(seq 100); do
        types=$(timeout 10 wl-paste --list-types 2>/dev/null || true)
        got=$(timeout 10 wl-paste --no-newline -t text/uri-list 2>/dev/null | tr -d '\r' || true)
        [[ $types == *text/uri-list* && $got == "$want" ]] && return 0
        sleep 0.1
      done
      fail "$1: the clipboard offers '$types' and holds '$got', not b and a"
    }
    clipboard_is "while running"
    note "clipboard while running: $(timeout 10 wl-paste --list-types | paste -sd' ')"
    [[ $(wl_say_in "$dir" b) == "Starting with B, 1 files" ]] || fail "B did not lay out b"
    [[ $(wl_say_in "$dir" space) == "Showing all, 4 files" ]] || fail "Space did not lay out all"
    [[ $(wl_say_in "$dir" Escape) == "Goodbye" ]] || fail "Escape did not say goodbye"
    wait_tonefield_ended 5
    clipboard_is "after Escape"
    note "clipboard after Escape: $(timeout 10 wl-paste --list-types | paste -sd' ')"
    ;;
  *) fail "usage: xwayland.sh start|glides|slow|steady-fast|steady-slow|keys" ;;
esac
echo "xwayland $1: ok"
