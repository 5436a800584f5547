#!/usr/bin/env bash
# The output thread is held up long enough for the server to run out of the
# mix (the probe is stopped for 200 ms): the server's underflow is counted, the
# stream asks for a longer buffer, and the sound goes on at the level it had.
set -euo pipefail
probe=$TF_BUILD/e2e/audio/audio_probe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$TF_SOURCE/e2e/audio/probe_fifo.sh"

sox -n -r 48000 -c 2 -b 16 "$work/sine.wav" synth 1 sine 440 vol 0.5

# Records one second of the null sink into NAME.raw.
record() {
  parecord -d cap.monitor --latency-msec=20 --rate=48000 --channels=2 --format=s16le \
    --raw "$work/$1.raw" &
  local rec=$!
  sleep 1
  kill "$rec"
  wait "$rec" || true
}

# The probe plays until its stdin closes, then reports as it ends.
export TONEFIELD_AUDIO_STATISTICS=1
start_probe play "$work/sine.wav" 0 0 -

record before
kill -STOP "$probe_pid"
sleep 0.2
kill -CONT "$probe_pid"
sleep 0.5
record after
exec 4>&-
rc=0
wait "$probe_job" || rc=$?
cat "$work/err"
((rc == 0)) || { echo "FAIL: the probe ended with $rc (124: it hung)"; exit 1; }

read -r before_left before_right < <(python3 "$TF_SOURCE/e2e/lib/tone_level.py" "$work/before.raw" 440)
read -r after_left after_right < <(python3 "$TF_SOURCE/e2e/lib/tone_level.py" "$work/after.raw" 440)
echo "440 Hz before the stall: $before_left $before_right dB; after: $after_left $after_right dB"
python3 - "$before_left" "$before_right" "$after_left" "$after_right" <<'PY' || exit 1
import sys
bl, br, al, ar = map(float, sys.argv[1:])
if min(bl, br) < -40:
    sys.exit("FAIL: the tone was not heard before the stall")
if abs(al - bl) > 0.5 or abs(ar - br) > 0.5:
    sys.exit("FAIL: the tone after the stall is not at its level before")
PY

line=$(grep -o 'audio output underflows: .*' "$work/err") ||
  { echo "FAIL: the probe reported no output statistics"; exit 1; }
[[ $line =~ underflows:\ ([0-9]+),\ buffer\ ([0-9]+)\ ms\ at\ the\ start,\ ([0-9]+)\ ms\ at\ the\ end ]] ||
  { echo "FAIL: unexpected statistics: $line"; exit 1; }
underflows=${BASH_REMATCH[1]} first=${BASH_REMATCH[2]} last=${BASH_REMATCH[3]}
((underflows >= 1)) || { echo "FAIL: the stall was not counted as an underflow"; exit 1; }
((last > first)) || { echo "FAIL: the buffer did not grow after the underflow"; exit 1; }
echo "output stall: ok"
