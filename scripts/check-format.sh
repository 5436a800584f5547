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
bad=()
for f in "${files[@]}"; do
  [[ -f $f ]] || continue  # deleted but not yet staged
  "$format" --style=file --dry-run --Werror "$f" 2>/dev/null || bad+=("$f")
done
for f in "${bad[@]}"; do
  diff -u --label "$f" --label "$f (clang-format)" "$f" <("$format" --style=file "$f") | head -30 || true
done
if ((${#bad[@]})); then
  echo "check-format: ${#bad[@]} of ${#files[@]} files need clang-format: ${bad[*]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
