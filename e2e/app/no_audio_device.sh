#!/usr/bin/env bash
# Without a reachable audio device the program shows its one message box and
# ends once it is confirmed; the main window never shows.
source "$TF_SOURCE/e2e/lib/common.sh"

folder=$WORK/program
make_program_folder "$folder"
sine_wav "$folder/a tone.wav" 1000 1
PULSE_SERVER=unix:/nonexistent PIPEWIRE_REMOTE=/nonexistent ALSA_CONFIG_PATH=/dev/null \
  start_tonefield --no-window "$folder"
box=$(wait_for_window "$TF_NO_DEVICE_TITLE" 10) || fail "no message box titled '$TF_NO_DEVICE_TITLE'"
if xdotool search --onlyvisible --name "^Tonefield \(v0" >/dev/null 2>&1; then
  fail "the main window showed"
fi
kill -0 "$TF_PID" || fail "the program did not wait for the message box"
xdotool windowactivate --sync "$box" key --clearmodifiers Return
wait_for_exit "$TF_PID" 3 || fail "confirming the message did not end the program"
((exit_status == 0)) || fail "program ended with status $exit_status"
echo "PASS"
