#!/usr/bin/env bash
# Whole-process comparison of `vantiro-cli format` with `jq .` and `python3 -m json.tool` on the same
# generated 100 MB JSON document shaped like API list data: wall time (hyperfine) and peak memory
# (/usr/bin/time -v). Usage: bench/format_compare.sh [path/to/vantiro-cli] [size-in-MB]
set -euo pipefail

CLI=${1:-build/release/src/vantiro-cli}
SIZE_MB=${2:-100}
RUNS=${RUNS:-3}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FILE="$WORK/api_${SIZE_MB}mb.json"

for tool in "$CLI" jq python3 hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

python3 - "$FILE" "$SIZE_MB" <<'PY'
import random, sys
path, size = sys.argv[1], int(sys.argv[2]) * 1024 * 1024
rng = random.Random(7)
words = ["alpha", "beta", "gamma", "delta", "caf\u00e9", "na\u00efve", "\u00fcber", "zeta"]
with open(path, "w", encoding="utf-8") as out:
    out.write('{"data":[')
    written, i = 0, 0
    while written < size:
        item = ('{"id":%d,"uuid":"%08x-%04x-4%03x-a%03x-%012x","name":"User %d","email":"user%d@example.com",'
                '"active":%s,"score":%d.%02d,"balance":%s,"address":{"street":"%d Main St","city":"%s",'
                '"zip":"%05d","geo":{"lat":%.4f,"lng":%.4f}},"tags":["%s","%s"],"bio":"line one\\nline \\"two\\"",'
                '"createdAt":"2024-%02d-%02dT10:%02d:00Z","manager":null}') % (
            i, rng.getrandbits(32), rng.getrandbits(16), rng.getrandbits(12), rng.getrandbits(12),
            rng.getrandbits(48), i, i, "true" if i % 3 else "false", rng.randrange(1000), rng.randrange(100),
            "%de%d" % (rng.randrange(1, 9), rng.randrange(1, 6)), rng.randrange(9999),
            rng.choice(["Springfield", "M\u00e1laga", "K\u00f8benhavn", "Ume\u00e5"]), rng.randrange(100000),
            rng.uniform(-90, 90), rng.uniform(-180, 180), rng.choice(words), rng.choice(words),
            rng.randrange(1, 13), rng.randrange(1, 29), rng.randrange(60))
        if i:
            out.write(",")
        out.write(item)
        written += len(item) + 1
        i += 1
    out.write('],"meta":{"page":1,"count":%d}}' % i)
PY
BYTES=$(stat -c %s "$FILE")
echo "input: $FILE, $BYTES bytes"

# The formatted text must be the same JSON again.
"$CLI" format "$FILE" > "$WORK/out.json"
python3 -c 'import json,sys; a=json.load(open(sys.argv[1])); b=json.load(open(sys.argv[2])); sys.exit(0 if a==b else 1)' \
  "$FILE" "$WORK/out.json" && echo "check: vantiro output parses back to the same data"
rm -f "$WORK/out.json"

hyperfine --warmup 1 --runs "$RUNS" --export-markdown "$WORK/times.md" \
  -n vantiro "$CLI format $FILE > /dev/null" \
  -n jq "jq . $FILE > /dev/null" \
  -n python "python3 -m json.tool $FILE > /dev/null"
cat "$WORK/times.md"

echo
echo "| tool | peak RSS (MB) | peak RSS / input |"
echo "|---|---|---|"
for spec in "vantiro:$CLI format $FILE" "jq:jq . $FILE" "python:python3 -m json.tool $FILE"; do
  name=${spec%%:*}
  cmd=${spec#*:}
  kb=$( { /usr/bin/time -v sh -c "$cmd > /dev/null" ; } 2>&1 | awk -F': ' '/Maximum resident set size/ {print $2}')
  awk -v n="$name" -v kb="$kb" -v bytes="$BYTES" 'BEGIN { printf "| %s | %.1f | %.2f |\n", n, kb/1024, kb*1024/bytes }'
done
