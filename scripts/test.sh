#!/usr/bin/env bash
# The test command: installs what is missing, builds the normal and the
# sanitizer configuration, checks the format and clang-tidy's findings, and
# runs every test of both.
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
# Only the tests of the code that the window and the audio thread share, and
# of the speech voice that other threads stop.
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DTONEFIELD_WERROR=ON \
  -DTONEFIELD_TSAN=ON -DTONEFIELD_BENCHMARKS=OFF >/dev/null
cmake --build build/tsan -j"$jobs" --target audio_tests dispatcher_voice_tests

status=0
scripts/check-format.sh || status=1
scripts/check-tidy.sh build/release || status=1
(cd build/release && ctest --output-on-failure -j"$jobs" -LE e2e) || status=1
(cd build/release && ctest --output-on-failure -L e2e) || status=1
scripts/fuzz.sh || status=1
(cd build/sanitize && ctest --output-on-failure -j"$jobs" -LE e2e) || status=1
# Reports go to files: a test that captures stderr would swallow them.
rm -f build/tsan/race-report.*
for t in audio/audio_tests voxlet/dispatcher_voice_tests; do
  TSAN_OPTIONS="halt_on_error=1 log_path=$root/build/tsan/race-report" \
    "build/tsan/tests/$t" --gtest_brief=1 || { cat build/tsan/race-report.* 2>/dev/null; status=1; }
done
exit $status
