#!/usr/bin/env bash
# Run with a window manager that does not focus new windows: Tonefield's window
# maps without the focus and stays silent until it is first activated; it is
# heard while it is active and silent again when another window is active,
# also after a fast run of activations.
source "$TF_SOURCE/e2e/lib/common.sh"

# The capture has nothing of the tone: pure silence gives -200 dB.
FLOOR_DB=-90
# The generated sine's own level (amplitude 0.5), in dBFS.
FILE_DB=-6.0
TOLERANCE_DB=1.0

dir=$WORK/program
make_program_folder "$dir" recording
sine_wav "$dir/tone.wav" 1000

loudest() { python3 "$E2E_LIB/loudest_tone.py" "$1" 1000; }
below() { python3 -c "import sys; sys.exit(0 if ($1) < ($2) else 1)"; }
near() { python3 -c "import sys; sys.exit(0 if abs(($1) - ($2)) <= $TOLERANCE_DB else 1)"; }
active_window() { xdotool getactivewindow 2>/dev/null || true; }

# Fails unless the loudest 100 ms of the tone in CAPTURE is below the floor.
expect_silent() {
  local capture=$1 what=$2 l r
  read -r l r <<<"$(loudest "$capture")"
  note "$what: loudest tone $l/$r dB"
  { below "$l" "$FLOOR_DB" && below "$r" "$FLOOR_DB"; } || fail "$what: the tone is heard ($l/$r dB)"
}

# Records short captures until the tone is gone; the window's activation
# reaches the output a little later.
await_silence() {
  local l r
  for _ in $(seq 20); do
    record 0.6 "$WORK/poll.raw"
    read -r l r <<<"$(loudest "$WORK/poll.raw")"
    if below "$l" "$FLOOR_DB" && below "$r" "$FLOOR_DB"; then return 0; fi
  done
  fail "the tone never stopped ($l/$r dB)"
}

# Records 1.5 s captures until the tone's average level is LEFT and RIGHT dB
# ("far below": at least 40 dB under the left); a loaded machine may handle
# an activation or a key late: await_level WHAT LEFT RIGHT
await_level() {
  local what=$1 want_l=$2 want_r=$3 l r attempt
  for attempt in $(seq 8); do
    record 1.5 "$WORK/level.raw"
    read -r l r <<<"$(tone_level "$WORK/level.raw" 1000)"
    if near "$l" "$want_l"; then
      if [[ $want_r == "far below" ]]; then
        below "$r" "$l - 40" && { note "$what: $l/$r dB (capture $attempt)"; return 0; }
      else
        near "$r" "$want_r" && { note "$what: $l/$r dB (capture $attempt)"; return 0; }
      fi
    fi
  done
  fail "$what: the tone is at $l/$r dB, not $want_l/$want_r dB"
}

record 1.5 "$WORK/before.raw"
expect_silent "$WORK/before.raw" "before start"

# The capture spans the start-up and two seconds of the running program.
timeout 60 parecord -d cap.monitor --latency-msec=20 --raw --format=s16le \
  --rate=48000 --channels=2 "$WORK/startup.raw" &
recorder=$!
sleep 0.3
start_tonefield "$dir"
[[ $(active_window) != "$TF_WINDOW" ]] || fail "the window manager gave tonefield the focus"
sleep 2
kill -INT "$recorder" 2>/dev/null || true
wait "$recorder" 2>/dev/null || true
spoken "$dir" | grep -qx '100,2,Showing all, 1 files' || fail "no start-up announcement"
[[ $(active_window) != "$TF_WINDOW" ]] || fail "tonefield became active by itself"
expect_silent "$WORK/startup.raw" "never active"

# One file: the listening position starts at the centre of the 2 x 2 square,
# (275, 275), 388 units right of and below the file at (0, 0): volume -3880,
# pan -5500, so the left channel is 38.8 dB down and the right 93.8 dB.
xdotool windowactivate --sync "$TF_WINDOW"
await_level "active, at the start position" "$FILE_DB - 38.8" "far below"

# Left steps 550 units and snaps onto the only file: heard at its own level.
xdotool key --clearmodifiers Left
await_level "active, on the file" "$FILE_DB" "$FILE_DB"

# Another program's window takes the activation.
xmessage -geometry 300x80+20+20 -title "other program" "another program" &
other_pid=$!
other=$(wait_for_window "other program" 10) || fail "no other window"
[[ $(active_window) == "$TF_WINDOW" ]] || fail "the other window took the focus by itself"
xdotool windowactivate --sync "$other"
await_silence
record 1.5 "$WORK/inactive.raw"
expect_silent "$WORK/inactive.raw" "other window active"

# Fast runs of activations with no pause: ending on the other window, then on tonefield.
xdotool windowactivate --sync "$TF_WINDOW" windowactivate --sync "$other" \
  windowactivate --sync "$TF_WINDOW" windowactivate --sync "$other" \
  windowactivate --sync "$TF_WINDOW" windowactivate --sync "$other"
await_silence
record 1.5 "$WORK/fast_inactive.raw"
expect_silent "$WORK/fast_inactive.raw" "after fast activations, other window active"
xdotool windowactivate --sync "$other" windowactivate --sync "$TF_WINDOW" \
  windowactivate --sync "$other" windowactivate --sync "$TF_WINDOW"
await_level "after fast activations, active" "$FILE_DB" "$FILE_DB"

xdotool key --clearmodifiers Escape
wait_tonefield_ended 3
kill "$other_pid" 2>/dev/null || true
echo "PASS"
