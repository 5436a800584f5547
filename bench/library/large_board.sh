#!/usr/bin/env bash
# The window-thread stall of a layout on a folder of 100,000 files, measured
# on the real program on the private desktop; one figure a line.
#   bench/library/large_board.sh [BUILD]      (BUILD defaults to build/release)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/release}
exec "$here/../../scripts/with-desktop.sh" "$here/large_board.py" "$build"
