#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from what clang-format 14 makes
# of it with the committed .clang-format, and shows how. Fix with
#   git ls-files -z '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' | xargs -0 clang-format-14 -i
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
if ! "$format" --version | grep -q 'version 14\.'; then
  echo "check-format: needs clang-format 14, found: $("$format" --version)" >&2
  exit 2
fi

mapfile -d '' files < <(git ls-files -z '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
# Lists the files that need formatting, a few per clang-format process, in
# parallel; a file deleted but not yet staged is passed over.
mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -r -n 8 -P "$(nproc)" sh -c '
  format=$1; shift
  for f; do
    [ -f "$f" ] || continue
    "$format" --style=file --dry-run --Werror "$f" 2>/dev/null || echo "$f"
  done' sh "$format" | sort)
for f in "${bad[@]}"; do
  diff -u --label "$f" --label "$f (clang-format)" "$f" <("$format" --style=file "$f") | head -30 || true
done
if ((${#bad[@]})); then
  echo "check-format: ${#bad[@]} of ${#files[@]} files need clang-format: ${bad[*]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
