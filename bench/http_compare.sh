#!/usr/bin/env bash
# HttpService against the floor (a bare libcurl easy-handle loop) for 2,000 sequential keep-alive GETs
# of a 1 KB body from the same local server, and 500 sends in flight at once; then one 200 MB body
# through HttpService against libcurl writing into a buffer reserved from Content-Length (time and
# peak memory, each fetch in its own process), with vantiro-cli send and curl -o /dev/null beside it.
# Usage: bench/http_compare.sh [path/to/http_bench]   (http_body_bench and vantiro-cli are found
# beside it: BUILD/bench/http_bench, BUILD/bench/http_body_bench, BUILD/src/vantiro-cli)
set -euo pipefail

BENCH=${1:-build/release/bench/http_bench}
BODY_BENCH=${BODY_BENCH:-$(dirname "$BENCH")/http_body_bench}
CLI=${CLI:-$(dirname "$BENCH")/../src/vantiro-cli}
REPS=${REPS:-5}
BODY_BYTES=${BODY_BYTES:-200000000}
OUT=$(mktemp)
BODY_OUT=$(mktemp)
BODY_SERVER=
cleanup() {
  rm -f "$OUT" "$BODY_OUT"
  if [[ -n "$BODY_SERVER" ]]; then
    kill "$BODY_SERVER" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# Repetitions interleaved at random, so a change in the machine's load hits both sides alike.
"$BENCH" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true --benchmark_out="$OUT" --benchmark_out_format=json

python3 - "$OUT" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
medians = {b["run_name"].split("/")[0]: b for b in data["benchmarks"] if b.get("aggregate_name") == "median"}
floor = medians["BM_CurlEasy_SequentialGets"]
ours = medians["BM_HttpService_SequentialGets"]
print(f"2,000 sequential GETs: libcurl easy loop {floor['real_time']:.1f} ms, HttpService {ours['real_time']:.1f} ms, "
      f"ratio {ours['real_time'] / floor['real_time']:.3f} (target <= 1.15)")
print(f"  calling thread's CPU time: libcurl {floor['cpu_time']:.1f} ms, HttpService {ours['cpu_time']:.1f} ms, "
      f"ratio {ours['cpu_time'] / floor['cpu_time']:.3f}")
medians = {name: b["real_time"] for name, b in medians.items()}
print(f"500 concurrent sends: {medians['BM_HttpService_ConcurrentSends']:.1f} ms, all with correct results")
PY

# The large body: a server process of its own, then alternating fetches so load changes hit both.
coproc SERVER { exec "$BODY_BENCH" serve "$BODY_BYTES"; }
BODY_SERVER=$SERVER_PID
read -r PORT <&"${SERVER[0]}"
URL="http://127.0.0.1:$PORT/body"
for _ in $(seq "$REPS"); do
  for client in curl service; do
    printf '%s %s\n' "$client" "$("$BODY_BENCH" fetch "$client" "$URL" "$BODY_BYTES")" >>"$BODY_OUT"
  done
  if [[ -x "$CLI" ]]; then
    start=$EPOCHREALTIME
    "$CLI" send "$URL" >/dev/null
    printf 'cli {"seconds": %s}\n' "$(awk "BEGIN { print $EPOCHREALTIME - $start }")" >>"$BODY_OUT"
  fi
  if command -v curl >/dev/null; then
    printf 'curlcli {"seconds": %s}\n' "$(curl -s -o /dev/null -w '%{time_total}' "$URL")" >>"$BODY_OUT"
  fi
done
# Closing its standard input ends the server.
eval "exec ${SERVER[1]}>&-"
wait "$BODY_SERVER" || true
BODY_SERVER=

python3 - "$BODY_OUT" "$BODY_BYTES" <<'PY'
import json, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    client, record = line.split(" ", 1)
    runs.setdefault(client, []).append(json.loads(record))
size = int(sys.argv[2])
median = lambda client: statistics.median(r["seconds"] for r in runs[client])
peak = lambda client: max(r["peakBytes"] for r in runs[client])
cpu = lambda client: statistics.median(r["cpuSeconds"] for r in runs[client])
floor, ours = median("curl"), median("service")
print(f"{size / 1e6:.0f} MB body: libcurl into a reserved buffer {floor:.3f} s, HttpService {ours:.3f} s, "
      f"ratio {ours / floor:.2f} (target <= 1.5)")
# On a busy machine the wall time mostly measures the server and the scheduler; the client's own
# CPU time is the steadier comparison.
print(f"  client CPU time: libcurl {cpu('curl'):.3f} s, HttpService {cpu('service'):.3f} s, "
      f"ratio {cpu('service') / cpu('curl'):.2f}")
print(f"  peak memory over the body: libcurl {peak('curl') / size:.2f} x, HttpService {peak('service') / size:.2f} x "
      f"(target <= 1.3)")
if "cli" in runs and "curlcli" in runs:
    print(f"  vantiro-cli send > /dev/null {median('cli'):.3f} s, curl -o /dev/null {median('curlcli'):.3f} s")
PY
