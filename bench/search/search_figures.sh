#!/usr/bin/env bash
# Prints what one search costs on a board of 100,000 names with folder paths:
#   bench/search/search_figures.sh BUILD
set -euo pipefail
build=${1:?usage: search_figures.sh BUILD}
"$build/bench/search/search_bench" --benchmark_format=json --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null | python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    query = b["run_name"].split("/")[1].replace("_", " ")
    files, matches, ms = int(b["files"]), int(b["matches"]), b["real_time"]
    print(f"search of {files:,} names, {query} ({matches:,} matches): {ms:.1f} ms (goal 50 ms)")
'
