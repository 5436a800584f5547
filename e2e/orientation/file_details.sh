#!/usr/bin/env bash
# F11 on the real program, with the recording voxlet stand-in: a table of
# files that sox makes, opened with --recursive --all-formats. Each file's
# name begins with a letter of its own, so that letter's filter leaves it
# alone on the board, the nearest file. The expected text comes from what
# soxi reports of the file, its loudness from ffmpeg's EBU R128 meter (within
# 1 LU: the program says whole LUFS) and a short file's peak from sox.
source "$TF_SOURCE/e2e/lib/common.sh"

program=$WORK/program
lib=$WORK/library
expected=$TF_SOURCE/e2e/orientation/details_expected.py
make_program_folder "$program" recording
mkdir -p "$lib/kit"

# path (below the library), seconds, channels, rate, what sox synthesises
table=(
  "a_click.wav 0.04 1 44100 sine 1000 vol 0.5"
  "b_loop.flac 1.3 2 48000 sine 440 vol 0.5"
  "c_pad.aiff 12 2 96000 pinknoise vol 0.3"
  "d_surround.wav 2.5 6 48000 sine 220 vol 0.4"
  "e_voice.ogg 3.2 1 22050 sine 660 vol 0.5"
  "f_silence.wav 1 2 44100 sine 440 vol 0"
  "kit/g_snare.flac 0.7 2 44100 whitenoise vol 0.2"
)
for row in "${table[@]}"; do
  read -r file seconds channels rate synth <<<"$row"
  # shellcheck disable=SC2086 # the synthesis is words
  sox -q -n -r "$rate" -c "$channels" "$lib/$file" synth "$seconds" $synth
done
# b_loop 6 dB quieter, as WAV.
sox -q "$lib/b_loop.flac" -b 16 "$lib/h_quieter.wav" vol 0.5

start_tonefield "$program" --recursive --all-formats "$lib"
spoken "$program" | grep -qx '100,2,Showing all, 8 files' || fail "start-up: $(spoken "$program")"

say() { say_in "$program" "$1"; }

declare -A said_lufs
for path in a_click.wav b_loop.flac c_pad.aiff d_surround.wav e_voice.ogg f_silence.wav \
  kit/g_snare.flac h_quieter.wav; do
  file=${path##*/}
  name=${file%.*}
  folder=$(dirname "$path")
  [[ $folder == . ]] && folder=
  { read -r want; read -r loudness; } < <(python3 "$expected" "$lib/$path" "$name" "$folder")
  letter=${name:0:1}
  got=$(say "$letter")
  [[ $got == "Starting with ${letter^^}, 1 files" ]] || fail "$letter said '$got'"
  got=$(say F11)
  note "F11 on $path: $got (measured: $loudness)"
  [[ $got == "$want, "* ]] || fail "F11 said '$got', not '$want, ...'"
  said=${got#"$want, "}
  case $loudness in
    lufs*)
      [[ $said =~ ^(-?[0-9]+)\ LUFS$ ]] || fail "F11 said '$said' for loudness"
      said_lufs[$name]=${BASH_REMATCH[1]}
      python3 -c "import sys; sys.exit(0 if abs(${BASH_REMATCH[1]} - ${loudness#lufs }) <= 1 else 1)" ||
        fail "F11 said ${BASH_REMATCH[1]} LUFS for $path, ffmpeg measures ${loudness#lufs }"
      ;;
    silent) [[ $said == silent ]] || fail "F11 said '$said' for a silent file" ;;
    peak*) [[ $said == "peak ${loudness#peak } dB" ]] || fail "F11 said '$said', not 'peak ${loudness#peak } dB'" ;;
  esac
done
# The whole numbers of two loudnesses 6 dB apart differ by 6, within their rounding.
diff=$((said_lufs[b_loop] - said_lufs[h_quieter]))
((diff >= 5 && diff <= 7)) || fail "a file 6 dB quieter reads $diff LU lower"

xdotool key Escape
wait_tonefield_ended 3
echo "file_details: ok"
