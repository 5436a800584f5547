#!/usr/bin/env bash
# A sound server that answers but has no output to play to: its output does not
# open and says why, and without a sound card there is no device. On
# PulseAudio its one sink is removed; beside PulseAudio, the PipeWire without
# outputs is the only server the probe can reach.
set -euo pipefail
probe=$TF_BUILD/e2e/audio/audio_probe
err=$(mktemp)
trap 'rm -f "$err"' EXIT
rc=0
case ${TONEFIELD_AUDIO_SERVER:-pulseaudio} in
  pulseaudio)
    pactl unload-module module-null-sink
    [[ -z $(pactl list short sinks) ]] || { echo "FAIL: a sink is left: $(pactl list short sinks)"; exit 1; }
    timeout 20 "$probe" open 2>"$err" || rc=$?
    expected="^tonefield: no PulseAudio output: no output: "
    ;;
  pulseaudio+pipewire)
    PULSE_SERVER=unix:/nonexistent/tonefield-no-server timeout 20 "$probe" open 2>"$err" || rc=$?
    expected="^tonefield: no PipeWire output: the server has no audio output$"
    ;;
  *) echo "FAIL: no case for ${TONEFIELD_AUDIO_SERVER}"; exit 1 ;;
esac
cat "$err"
echo "exit $rc"
if [[ -e /dev/snd ]]; then
  echo "a sound card is present; only checking that the probe ends"
  ((rc == 0 || rc == 3))
  exit
fi
((rc == 3)) || { echo "FAIL: expected no device (exit 3)"; exit 1; }
grep -q "$expected" "$err" || { echo "FAIL: no line matching $expected"; exit 1; }
echo "no output: ok"
