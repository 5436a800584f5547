#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a
# bounded time (TONEFIELD_FUZZ_SECONDS, default 60) over a scratch copy of the
# seed corpus. Fails when a target finds a crash, leak, timeout or memory
# blow-up; the inputs that did it are kept in build/fuzz/findings. A finding
# copied into its target's folder of fuzz/corpus replays under ctest in every
# build from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${TONEFIELD_FUZZ_SECONDS:-60}
build=build/fuzz
findings=$build/findings

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTONEFIELD_FUZZERS=ON -DTONEFIELD_BENCHMARKS=OFF -DTONEFIELD_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_wav_loader fuzz_voxlet_arguments

rm -rf "$findings"
work=$(mktemp -d "${TMPDIR:-/tmp}/tonefield-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Per-input limits: the loader's own cap (an hour of stereo at the device
# rate, 700 MB, a few seconds of resampling) must fit well inside them.
limits=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1)

# Runs one target in the background over a copy of its seeds; its log and
# artifacts go to the scratch folder.
start() {  # target seeds [options...]
  local target=$1 seeds=$2
  shift 2
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  cp fuzz/corpus/"$seeds"/* "$work/$target/corpus/"
  timeout -k 10 $((seconds * 2 + 120)) "$build/fuzz/$target" "${limits[@]}" "$@" \
    -artifact_prefix="$work/$target/artifacts/" "$work/$target/corpus" \
    >"$work/$target/log" 2>&1 &
  pids[$target]=$!
}

# Prints one line for a finished target; returns non-zero on any finding.
report() {  # target exit-status
  local target=$1 status=$2
  local log=$work/$target/log
  local runs rate cov ft corpus
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  corpus=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  local found
  found=$(find "$work/$target/artifacts" -type f | sort)
  if ((status == 0)) && [[ -z $found ]]; then
    echo "$target: ${runs:-?} runs in ${seconds} s (${rate:-?}/s), cov ${cov:-?}," \
      "features ${ft:-?}, corpus ${corpus:-?} inputs, no findings"
    return 0
  fi
  mkdir -p "$findings"
  cp -r "$work/$target/artifacts/." "$findings/"
  cp "$log" "$findings/$target.log"
  local what
  what=$(grep -m1 -o 'SUMMARY: .*' "$log" || echo "exit status $status")
  echo "$target: FAILED after ${runs:-?} runs (${rate:-?}/s): $what;" \
    "inputs and log in $findings"
  grep -B2 -A30 -m1 '^==[0-9]*==' "$log" | head -40 >&2 || tail -40 "$log" >&2
  return 1
}

declare -A pids
start fuzz_wav_loader wav -dict=fuzz/wav.dict
start fuzz_voxlet_arguments args

status=0
for target in fuzz_wav_loader fuzz_voxlet_arguments; do
  code=0
  wait "${pids[$target]}" || code=$?
  report "$target" "$code" || status=1
done
exit $status
