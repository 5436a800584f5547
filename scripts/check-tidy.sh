#!/usr/bin/env bash
# Runs clang-tidy 14 with the committed .clang-tidy over the project's own
# sources in a build's compile_commands.json (default build/release), in
# parallel; fails on any finding. Generated files and system headers are
# left out: only files and headers under the source folders count.
#   scripts/check-tidy.sh [BUILD-FOLDER [SOURCE-REGEX]]
# SOURCE-REGEX, matched from the source folder on (platform/sdl/), narrows
# the pass to the sources it matches.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/release}
jobs=${TONEFIELD_TIDY_JOBS:-$(nproc)}
[[ -f $build/compile_commands.json ]] || { echo "check-tidy: no $build/compile_commands.json: configure $build first" >&2; exit 2; }

# The top folders that hold tracked sources; the build folders are not among them.
folders=$(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' | grep / | cut -d/ -f1 | sort -u | paste -sd'|')
headers="^$root/($folders)/"
sources="$root/${2:-($folders)/}"
# moc and the other generated sources need the build's own targets first.
cmake --build "$build" -j"$jobs" >/dev/null

start=$(date +%s)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy-14 -quiet -p "$build" -j "$jobs" -header-filter="$headers" "^$sources" \
  >"$log" 2>&1 || status=$?
# Keeps the findings, without colours and the counts of suppressed warnings.
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -v -e '^[0-9]* warnings\? generated\.$' \
  -e '^Suppressed [0-9]* warnings' -e '^Use -header-filter=' -e '^clang-tidy-14 -' || true
files=$(grep -cE "\"file\": \"${sources%\$}" "$build/compile_commands.json" || true)
echo "check-tidy: $files files in $(($(date +%s) - start)) s, $( ((status)) && echo failed || echo clean)"
exit "$status"
