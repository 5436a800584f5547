#!/usr/bin/env bash
# Escape silences the loops before the selection is handed to the clipboard
# holder. The holder here is a stand-in that never answers, so the hand-over
# waits its whole time; 0.2 s after it was started it plays a 3 kHz mark. The
# file's 1 kHz loop, heard before Escape, must be gone from the mark on.
source "$TF_SOURCE/e2e/lib/common.sh"

folder=$WORK/program
make_program_folder "$folder" recording
sine_wav "$folder/a.wav" 1000 2
# Outside the program folder, which the board lists; faded in and out, so
# that its edges spread nothing into 1 kHz.
sox -q -n -r 48000 -b 16 -c 1 "$WORK/mark.wav" synth 0.4 sine 3000 vol 0.5 fade h 0.02 0.4 0.02
cat >"$folder/clipholder" <<SH
#!/bin/sh
# Keeps the reply pipe (its standard output) open and silent while it marks the moment.
sleep 0.2
paplay "$WORK/mark.wav"
sleep 2
SH
chmod +x "$folder/clipholder"

start_tonefield "$folder"
# Onto the file, and picked: the program owns the clipboard, so Escape hands it over.
xdotool key Left
sleep 0.3
xdotool key Return
sleep 0.5
[[ $(spoken "$folder" | tail -n1) == "100,2,a selected" ]] || fail "Enter gave: $(spoken "$folder")"

timeout 30 parecord -d cap.monitor --latency-msec=20 --raw --format=s16le --rate=48000 \
  --channels=2 "$WORK/escape.raw" &
recorder=$!
sleep 1
xdotool key Escape
wait_for_exit "$TF_PID" 3 || fail "Escape did not end the program"
sleep 0.6
kill -INT "$recorder"
wait "$recorder" 2>/dev/null || true

python3 - "$E2E_LIB" "$WORK/escape.raw" <<'PY' || fail "the loop was still heard in the hand-over"
import sys
sys.path.insert(0, sys.argv[1])
from tone_level import RATE, goertzel, hann_windowed, read_channels, to_db

left, right = read_channels(sys.argv[2], 0)
frame = RATE // 50  # 20 ms, whole cycles of both tones
def level(freq, start):
    return max(to_db(goertzel(hann_windowed(ch[start:start + frame]), freq)) for ch in (left, right))
starts = range(0, min(len(left), len(right)) - frame, frame)
mark = next((s for s in starts if level(3000, s) > -40), None)
if mark is None:
    sys.exit("no mark: the holder was not started, or not heard")
before = max(level(1000, s) for s in starts if s < mark)
after = max(level(1000, s) for s in starts if s >= mark)
print(f"-- loop before Escape {before:.1f} dB, from the mark ({mark / RATE:.2f} s) on {after:.1f} dB")
if before < -30:
    sys.exit("the loop was not heard before Escape")
sys.exit(0 if after < before - 60 else 1)
PY
echo "PASS"
