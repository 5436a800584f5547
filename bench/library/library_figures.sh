#!/usr/bin/env bash
# Every figure of large sound libraries in one run, side by side, one figure a
# line as "name: value unit (goal ...)": long streamed files (tick, stall,
# memory), start-up and Space with 100,000 files, and the tick's cost as the
# board grows.
#   bench/library/library_figures.sh [BUILD]      (BUILD defaults to build/release)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/release}" && pwd)

if [[ -z ${TONEFIELD_DESKTOP:-} ]]; then
  exec "$here/../../scripts/with-desktop.sh" "$here/library_figures.sh" "$build"
fi

python3 "$here/long_files.py" "$build"
python3 "$here/startup.py" "$build"
python3 "$here/large_board.py" "$build"

# The tick with four free slots, from the board benchmark, in microseconds.
"$build/bench/board/board_bench" --benchmark_filter='BM_TickWithFourFreeSlots/(624|10000|100000)$' \
  --benchmark_format=csv 2>/dev/null |
  awk -F, '/^"BM_TickWithFourFreeSlots/ {
    split($1, name, "/"); files = name[2]; sub(/"$/, "", files)
    printf "tick cost with four free slots, %s files: %.1f us (goal < 20 us at 100000, flat)\n", files, $4
  }'
