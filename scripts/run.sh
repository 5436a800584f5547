#!/usr/bin/env bash
# The run command: installs what is missing, builds the release configuration
# into build/release, and starts Tonefield in its program folder, where the
# demo sounds lie.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)"
cd build/release/bin
exec ./tonefield
