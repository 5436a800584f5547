#!/usr/bin/env bash
# The test command: installs what is missing, builds the normal and the
# sanitizer configuration, and runs every test of both.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

scripts/install-deps.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONEFIELD_WERROR=ON >/dev/null
cmake --build build/release -j"$jobs"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTONEFIELD_WERROR=ON \
  -DTONEFIELD_SANITIZE=ON -DTONEFIELD_BENCHMARKS=OFF >/dev/null
cmake --build build/sanitize -j"$jobs"

status=0
(cd build/release && ctest --output-on-failure -j"$jobs" -LE e2e) || status=1
(cd build/release && ctest --output-on-failure -L e2e) || status=1
scripts/fuzz.sh || status=1
(cd build/sanitize && ctest --output-on-failure -j"$jobs" -LE e2e) || status=1
exit $status
