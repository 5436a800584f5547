#!/usr/bin/env bash
# Plays a looping sine through the real device at several volumes and pans,
# records the null sink and checks the levels heard on each channel.
set -euo pipefail
probe=$TF_BUILD/e2e/audio/audio_probe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 44.1 kHz on purpose: the device runs at 48 kHz, so the load resamples.
sox -n -r 44100 -c 2 -b 16 "$work/sine.wav" synth 1 sine 440 vol 0.5

# Records while the probe plays: NAME VOLUME PAN [probe options...]
record() {
  local name=$1 volume=$2 pan=$3
  shift 3
  parecord -d cap.monitor --latency-msec=20 --rate=48000 --channels=2 --format=s16le \
    --raw "$work/$name.raw" &
  local rec=$!
  sleep 0.3
  "$probe" play "$work/sine.wav" "$volume" "$pan" 1.5 "$@"
  sleep 0.3
  kill "$rec"
  wait "$rec" || true
}

record full 0 0
record quiet -2000 0
record panned 0 3000
record leftonly 0 -10000
record inactive 0 0 --inactive-after 0.6
python3 "$TF_SOURCE/e2e/audio/check_levels.py" "$work"

# Prints how PID plays while it runs the probe: PipeWire's kind of client
# (stream_client.py) on PipeWire, the stream's name on PulseAudio.
stream_of() {
  local player=$1 kind=none
  while [[ $kind == none ]] && kill -0 "$player" 2>/dev/null; do
    if [[ ${TONEFIELD_AUDIO_SERVER:-} == pipewire ]]; then
      kind=$(python3 "$TF_SOURCE/e2e/lib/stream_client.py" "$player")
    else
      kind=$(pactl list sink-inputs 2>/dev/null | awk -v pid="$player" '
        /^Sink Input/ { name = ""; owner = "" }
        /media.name = / { name = $0; sub(/.*media.name = "/, "", name); sub(/"$/, "", name) }
        /application.process.id = / { owner = $0; gsub(/[^0-9]/, "", owner) }
        owner == pid && name != "" { print name; exit }')
      kind=${kind:-none}
    fi
    sleep 0.1
  done
  echo "$kind"
}

# Tonefield's own stream: native on PipeWire, named Tonefield on PulseAudio.
"$probe" play "$work/sine.wav" 0 0 1.5 &
player=$!
kind=$(stream_of "$player")
wait "$player"
echo "stream: $kind"
if [[ ${TONEFIELD_AUDIO_SERVER:-} == pipewire ]]; then
  [[ $kind == native ]] || { echo "FAIL: the stream is '$kind', not a native PipeWire stream"; exit 1; }
  # SDL_AUDIODRIVER is the user's choice of SDL's driver: here SDL's PulseAudio client.
  SDL_AUDIODRIVER=pulseaudio "$probe" play "$work/sine.wav" 0 0 1.5 &
  player=$!
  kind=$(stream_of "$player")
  wait "$player"
  echo "stream with SDL_AUDIODRIVER=pulseaudio: $kind"
  [[ $kind == pulse ]] || { echo "FAIL: with SDL_AUDIODRIVER=pulseaudio the stream is '$kind'"; exit 1; }
else
  [[ $kind == Tonefield ]] || { echo "FAIL: the stream is named '$kind', not Tonefield"; exit 1; }
fi
