#!/usr/bin/env bash
# A PulseAudio server that answers but has no sink to play to: its output does
# not open and says why, and without a sound card there is no device.
set -euo pipefail
probe=$TF_BUILD/e2e/audio/audio_probe
err=$(mktemp)
trap 'rm -f "$err"' EXIT
pactl unload-module module-null-sink
[[ -z $(pactl list short sinks) ]] || { echo "FAIL: a sink is left: $(pactl list short sinks)"; exit 1; }
rc=0
timeout 20 "$probe" open 2>"$err" || rc=$?
cat "$err"
echo "exit $rc"
if [[ -e /dev/snd ]]; then
  echo "a sound card is present; only checking that the probe ends"
  ((rc == 0 || rc == 3))
  exit
fi
((rc == 3)) || { echo "FAIL: expected no device (exit 3)"; exit 1; }
grep -q "^tonefield: no PulseAudio output: no output: " "$err" || { echo "FAIL: the PulseAudio output gave no reason"; exit 1; }
echo "no sink: ok"
