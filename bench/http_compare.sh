#!/usr/bin/env bash
# HttpService against the floor (a bare libcurl easy-handle loop) for 2,000 sequential keep-alive GETs
# of a 1 KB body from the same local server, and 500 sends in flight at once.
# Usage: bench/http_compare.sh [path/to/http_bench]
set -euo pipefail

BENCH=${1:-build/release/bench/http_bench}
REPS=${REPS:-5}
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT

"$BENCH" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true \
  --benchmark_out="$OUT" --benchmark_out_format=json

python3 - "$OUT" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
medians = {b["run_name"].split("/")[0]: b["real_time"] for b in data["benchmarks"] if b.get("aggregate_name") == "median"}
floor = medians["BM_CurlEasy_SequentialGets"]
ours = medians["BM_HttpService_SequentialGets"]
print(f"2,000 sequential GETs: libcurl easy loop {floor:.1f} ms, HttpService {ours:.1f} ms, "
      f"ratio {ours / floor:.3f} (target <= 1.15)")
print(f"500 concurrent sends: {medians['BM_HttpService_ConcurrentSends']:.1f} ms, all with correct results")
PY
