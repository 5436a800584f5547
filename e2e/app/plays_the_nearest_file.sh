#!/usr/bin/env bash
# A folder with one loud 1 kHz sine: it plays at start-up, 388 units from the
# listening position (-38.8 dB), and Escape ends the program at once.
source "$TF_SOURCE/e2e/lib/common.sh"

folder=$WORK/program
make_program_folder "$folder"
sox -q -n -r 48000 -b 16 -c 1 "$folder/loud sine.wav" synth 2 sine 1000 gain -0.5
start_tonefield "$folder"
window=$TF_WINDOW
sleep 1.5
timeout 3 parecord -d cap.monitor --latency-msec=20 --file-format=wav "$folder/capture.wav" || true
stats=$(sox "$folder/capture.wav" -n remix - stat 2>&1)
rms=$(awk '/RMS +amplitude/{print $3}' <<<"$stats")
freq=$(awk '/Rough +frequency/{print $3}' <<<"$stats")
echo "capture: RMS $rms, rough frequency $freq Hz"
awk -v r="$rms" 'BEGIN{exit !(r > 0.002)}' || fail "the capture is silent (RMS $rms)"
awk -v f="$freq" 'BEGIN{exit !(f > 900 && f < 1100)}' || fail "the capture is not 1 kHz ($freq Hz)"
expect_native_stream "$TF_PID"

xdotool windowactivate --sync "$window" key --clearmodifiers Escape
wait_for_exit "$TF_PID" 2 || fail "Escape did not end the program"
((exit_status == 0)) || fail "program ended with status $exit_status"
echo "PASS"
