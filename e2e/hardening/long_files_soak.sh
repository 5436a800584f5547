#!/usr/bin/env bash
# The real Tonefield under random input on a folder of long files, every one
# streamed. Afterwards no voice has run dry, memory has stayed flat, and no
# decoder thread or open file has been left behind.   long_files_soak.sh [SECONDS] [SEED]
source "$TF_SOURCE/e2e/lib/common.sh"
here=$(dirname "$0")
seconds=${1:-120}
seed=${2:-$RANDOM}
chunk=450  # inputs; xdotool gives about 90 a second
warmup=15
voices=17  # the voice table: four hearing slots and thirteen effect voices

dir=$WORK/long
make_program_folder "$dir" recording
# Nine files of 25 s at the rates and depths sound libraries hold; the device runs at 48 kHz.
formats=("-r 96000 -c 2 -b 24" "-r 44100 -c 2 -b 16" "-r 48000 -c 1 -b 16")
makers=()
for i in $(seq 0 8); do
  # shellcheck disable=SC2086
  sox -q -n ${formats[$((i % 3))]} "$dir/$(printf '%c%03d' "$(printf "\\$(printf '%03o' $((97 + i)))")" "$i").wav" \
    synth 25 sine $((300 + 70 * i)) vol 0.5 &
  makers+=($!)
done
for m in "${makers[@]}"; do wait "$m"; done
export TONEFIELD_AUDIO_STATISTICS=1
start_tonefield "$dir"
note "seed $seed, $seconds s, $(ls "$dir"/*.wav | wc -l) files of 25 s"
startup_errors=$(wc -l <"$dir/stderr")

rss_kib() { awk '/^VmRSS:/{print $2}' "/proc/$TF_PID/status"; }
decoders() { cat "/proc/$TF_PID"/task/*/comm 2>/dev/null | grep -c '^tf-decoder$' || true; }
others() { echo $(($(find "/proc/$TF_PID/task" -mindepth 1 -maxdepth 1 | wc -l) - $(decoders))); }
wav_fds() { find "/proc/$TF_PID/fd" -mindepth 1 -maxdepth 1 -lname '*.wav' 2>/dev/null | wc -l; }
other_fds() { echo $(($(find "/proc/$TF_PID/fd" -mindepth 1 -maxdepth 1 | wc -l) - $(wav_fds))); }
sample() { echo "$(rss_kib) $(decoders) $(others) $(wav_fds) $(other_fds)"; }

rss=() when=()
elapsed=0 round=0 warmed=
started=$SECONDS
while ((elapsed < seconds)); do
  mapfile -t chain < <(python3 "$here/soak_tools.py" input $((seed * 1000 + round)) "$chunk")
  xdotool "${chain[@]}"
  kill -0 "$TF_PID" 2>/dev/null || fail "tonefield ended under the input: $(tail -n5 "$dir/stderr")"
  elapsed=$((SECONDS - started)) round=$((round + 1))
  read -r kib dec oth wavs ofds <<<"$(sample)"
  rss+=("$kib") when+=("$elapsed")
  note "at ${elapsed}s: RSS $kib KiB, $dec decoders, $oth other threads, $wavs sound files open, $ofds other fds"
  # Each voice holds at most one stream; a dropped one lets go within a moment.
  ((dec <= voices)) || fail "$dec decoder threads"
  ((wavs <= 2 * voices)) || fail "$wavs sound files open"
  if [[ -z $warmed ]] && ((elapsed >= warmup)); then
    warmed=$elapsed
    sleep 1.5
    read -r base_rss _ base_others _ base_fds <<<"$(sample)"
    note "after warm-up: RSS $base_rss KiB, $base_others other threads, $base_fds other fds"
  elif [[ -n $warmed ]]; then
    ((ofds <= base_fds + 8)) || fail "open files reached $ofds (settled $base_fds)"
  fi
done
sleep 1.5
read -r end_rss end_dec end_others end_wavs end_fds <<<"$(sample)"
note "at the end: RSS $end_rss KiB, $end_dec decoders, $end_others other threads," \
  "$end_wavs sound files open, $end_fds other fds"

# Memory: no sample after the warm-up more than 8 MiB above the warm-up level.
peak=0
for i in "${!rss[@]}"; do ((when[i] > warmed && rss[i] > peak)) && peak=${rss[$i]}; done
((peak - base_rss <= 8192)) || fail "resident memory grew from $base_rss to $peak KiB"
((end_rss - base_rss <= 8192)) || fail "resident memory grew from $base_rss to $end_rss KiB"
((end_others <= base_others)) || fail "threads grew from $base_others to $end_others"
((end_fds <= base_fds)) || fail "open files grew from $base_fds to $end_fds"
# A settled program holds one open file per decoder, and one decoder per streamed voice.
((end_wavs == end_dec)) || fail "$end_wavs sound files open for $end_dec decoders"

xdotool key Escape
for _ in $(seq 30); do kill -0 "$TF_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$TF_PID" 2>/dev/null && fail "Escape did not end tonefield"
status=0
wait "$TF_PID" || status=$?
TF_PID=
((status == 0)) || fail "tonefield ended with status $status"
later=$(tail -n +$((startup_errors + 1)) "$dir/stderr")
note "stderr after start-up: $later"
# The PulseAudio stream's own underflows tell how the machine scheduled the output thread, not
# whether the decoders kept up: shown above, not judged.
decoding=$(grep -v '^tonefield: audio output underflows: ' <<<"$later" || true)
[[ $decoding == "tonefield: audio underruns: 0" ]] || fail "stderr after start-up: $(head -n5 <<<"$later")"
echo "long files soak: ok"
