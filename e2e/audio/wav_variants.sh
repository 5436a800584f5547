#!/usr/bin/env bash
# The real Tonefield plays one file of a 1 kHz sine at half scale in each WAV
# variant: each capture holds the tone at the pitch and the levels of the plain
# 16-bit file's, looped without a burst or a gap. A 25 s file is streamed.
source "$TF_SOURCE/e2e/lib/common.sh"
here=$(dirname "$0")
src=$WORK/sources
mkdir -p "$src"

# One second loops whole cycles of the tone, so every capture crosses a seam.
variant() {
  local name=$1
  shift
  sox -q -n "$@" "$src/$name.wav" synth 1 sine 1000 vol 0.5
}
variant reference -r 48000 -c 1 -b 16
variant pcm8 -r 48000 -c 1 -b 8
variant pcm24 -r 48000 -c 1 -b 24
variant float32 -r 48000 -c 1 -e floating-point -b 32
variant ulaw -r 48000 -c 1 -e u-law
variant ima-adpcm -r 48000 -c 1 -e ima-adpcm
variant rate8k -r 8000 -c 1 -b 16
variant rate192k -r 192000 -c 1 -b 16
python3 "$here/wav_variants.py" extensible "$src/extensible.wav"
# Six channels (5.1) with the tone on every one: the down-mix keeps its level, unclipped.
sox -q -n -r 48000 -c 6 -b 16 "$src/six-channels.wav" synth 1 sine 1000 vol 0.5
sox -q -n -r 96000 -c 2 -b 24 "$src/streamed-96k-24bit.wav" synth 25 sine 1000 vol 0.5

# Plays NAME's file in the real program and records it; checks the capture,
# against the reference's when one is given. A capture can lose a few
# milliseconds when the machine is loaded, so a variant gets three tries.
capture() {
  local name=$1 reference=${2:-} folder=$WORK/$1 try
  make_program_folder "$folder" recording
  cp "$src/$name.wav" "$folder/"
  for try in 1 2 3; do
    start_tonefield "$folder"
    sleep 1
    record 1.4 "$WORK/$name.raw"
    xdotool windowactivate --sync "$TF_WINDOW" key --clearmodifiers Escape
    wait_tonefield_ended 5
    [[ ! -s $folder/stderr ]] || fail "$name: tonefield wrote: $(head -n3 "$folder/stderr")"
    python3 "$here/wav_variants.py" check "$WORK/$name.raw" $reference && return 0
    note "$name: try $try failed"
  done
  fail "$name does not play right"
}

capture reference
for file in "$src"/*.wav; do
  name=$(basename "$file" .wav)
  [[ $name == reference ]] || capture "$name" "$WORK/reference.raw"
done
echo "PASS"
