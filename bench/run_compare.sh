#!/usr/bin/env bash
# A collection run against newman: one Postman collection of 200 requests, each with a short test script, run 5 times
# (-n 5) against a loopback server by `vantiro-cli run` and by `newman run`, on the same file in the same run,
# alternating, each run in its own process. Prints the median wall time and the peak RSS of each, and the ratios
# (targets: at least 10 times faster, at most a quarter of newman's memory).
# newman comes from bench/run_compare_setup.sh (npm), never from ./test.
# Usage: bench/run_compare.sh [path/to/vantiro-cli]   (default build/release/src/vantiro-cli; REPS, REQUESTS,
# ITERATIONS; the server is http_body_bench beside it: BUILD/bench/http_body_bench)
set -euo pipefail

CLI=${1:-build/release/src/vantiro-cli}
SERVER_BIN=${SERVER_BIN:-$(dirname "$CLI")/../bench/http_body_bench}
REPS=${REPS:-3}
REQUESTS=${REQUESTS:-200}
ITERATIONS=${ITERATIONS:-5}
here=$(cd "$(dirname "$0")" && pwd)
NEWMAN=$("$here/run_compare_setup.sh")
WORK=$(mktemp -d)
SERVER_PID=
cleanup() {
  if [[ -n "$SERVER_PID" ]]; then
    kill "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# The server answers GET /body with 64 bytes, keep-alive, in a process of its own.
coproc SERVER { exec "$SERVER_BIN" serve 64; }
SERVER_PID=$SERVER_PID
read -r PORT <&"${SERVER[0]}"

python3 - "$WORK/collection.json" "$PORT" "$REQUESTS" <<'PY'
import json, sys
path, port, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
test = [
    "pm.test('status is 200', function () { pm.response.to.have.status(200); });",
    "pm.test('has a body', function () { pm.expect(pm.response.text().length).to.be.above(0); });",
]
items = [{
    "name": f"request {i}",
    "request": {"method": "GET", "url": f"http://127.0.0.1:{port}/body?i={i}",
                "header": [{"key": "X-Request", "value": str(i)}]},
    "event": [{"listen": "test", "script": {"type": "text/javascript", "exec": test}}],
} for i in range(1, count + 1)]
json.dump({"info": {"name": "Run benchmark",
                    "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
           "item": items}, open(path, "w"))
PY

# Wall time and the peak RSS of the process tree's largest process, each run in a fresh measuring process.
measure() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
status = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
wall = time.monotonic() - start
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print(f"{wall:.3f} {rss} {status}")
PY
}

: > "$WORK/results"
for _ in $(seq "$REPS"); do
  echo "vantiro $(measure "$CLI" run "$WORK/collection.json" -n "$ITERATIONS" --reporter json --output "$WORK/v.json")" \
    >> "$WORK/results"
  echo "newman $(measure "$NEWMAN" run "$WORK/collection.json" -n "$ITERATIONS" --reporters json \
    --reporter-json-export "$WORK/n.json")" >> "$WORK/results"
done

python3 - "$WORK/results" "$WORK/v.json" "$WORK/n.json" "$REQUESTS" "$ITERATIONS" <<'PY'
import json, statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
def column(who, i): return [float(r[i]) for r in rows if r[0] == who]
for who in ("vantiro", "newman"):
    bad = [r for r in rows if r[0] == who and r[3] != "0"]
    if bad:
        sys.exit(f"{who} run failed (exit status {bad[0][3]})")
ours = json.load(open(sys.argv[2]))["stats"]
theirs = json.load(open(sys.argv[3]))["run"]["stats"]
sends = int(sys.argv[4]) * int(sys.argv[5])
assert ours["requests"]["total"] == sends and theirs["requests"]["total"] == sends, "not every request was sent"
assert ours["tests"]["failed"] == 0 and theirs["assertions"]["failed"] == 0, "a test failed"
vt, nt = statistics.median(column("vantiro", 1)), statistics.median(column("newman", 1))
vm, nm = max(column("vantiro", 2)) / 1024, max(column("newman", 2)) / 1024
print(f"{sends} requests with {2 * sends} tests, median of {len(column('vantiro', 1))} runs each")
print(f"  vantiro-cli run: {vt:.2f} s, peak RSS {vm:.1f} MiB")
print(f"  newman run:      {nt:.2f} s, peak RSS {nm:.1f} MiB")
print(f"  newman / vantiro time {nt / vt:.1f}x (target >= 10), memory {vm / nm:.2f} of newman's (target <= 0.25)")
PY
