#!/usr/bin/env bash
# With no sound server to reach (neither PulseAudio nor PipeWire) and no sound
# card, opening the device fails quickly.
set -euo pipefail
probe=$TF_BUILD/e2e/audio/audio_probe
err=$(mktemp)
trap 'rm -f "$err"' EXIT
start=$(date +%s%N)
rc=0
PULSE_SERVER=unix:/nonexistent/tonefield-no-server PIPEWIRE_REMOTE=/nonexistent/tonefield-no-server timeout 20 "$probe" open 2>"$err" || rc=$?
cat "$err"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
echo "exit $rc after $elapsed_ms ms"
if [[ -e /dev/snd ]]; then
  echo "a sound card is present; only checking that the probe ends in time"
  ((rc == 0 || rc == 3)) && ((elapsed_ms < 5000))
  exit
fi
((rc == 3)) || { echo "expected no device (exit 3)"; exit 1; }
# Each output that was tried says why it did not open.
for output in PipeWire PulseAudio; do
  grep -q "^tonefield: no $output output: " "$err" || { echo "no reason from the $output output"; exit 1; }
done
((elapsed_ms < 5000)) || { echo "opening took too long"; exit 1; }
