#!/usr/bin/env bash
# Uploading one large file (1 GiB by default) to a loopback server that reads and discards it:
# vantiro-cli send --data-binary @file and -F f=@file against curl --data-binary @file and curl -F
# f=@file in the same run, each upload in its own process, repetitions interleaved. Prints the median
# wall time of each, the ratio to curl, and the client's peak RSS against the same client sending an
# empty POST (its idle footprint).
# curl --data-binary reads the whole file into memory first; curl -T streams it, and is run beside it.
# curl is told not to wait for "100 Continue" (the sink never sends one), as vantiro-cli never does.
# Usage: bench/upload_compare.sh [path/to/vantiro-cli]   (default build/release/src/vantiro-cli)
set -euo pipefail

CLI=${1:-build/release/src/vantiro-cli}
SIZE_MIB=${SIZE_MIB:-1024}
REPS=${REPS:-3}
WORK=$(mktemp -d)
SERVER_PID=
cleanup() {
  if [[ -n "$SERVER_PID" ]]; then
    kill "$SERVER_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

FILE="$WORK/upload.bin"
head -c $((SIZE_MIB * 1024 * 1024)) /dev/urandom > "$FILE"

# A sink: reads each request's head and Content-Length bytes (or chunks) into a reused buffer and
# answers 200, so the server costs the same for every client.
python3 - "$WORK/port" <<'PY' &
import socket, sys, threading
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(16)
open(sys.argv[1], "w").write(str(listener.getsockname()[1]))
def serve(conn):
    buffer = bytearray(1 << 20)
    view = memoryview(buffer)
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    left = length - len(rest)
    while left > 0:
        got = conn.recv_into(view, min(left, len(buffer)))
        if got == 0:
            return
        left -= got
    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
    conn.close()
while True:
    conn, _ = listener.accept()
    threading.Thread(target=serve, args=(conn,), daemon=True).start()
PY
SERVER_PID=$!
while [[ ! -s "$WORK/port" ]]; do sleep 0.05; done
URL="http://127.0.0.1:$(cat "$WORK/port")/upload"

# One run: wall seconds and peak RSS in KiB, from GNU time.
measure() {
  local label=$1
  shift
  if ! /usr/bin/time -f "$label %e %M" -a -o "$WORK/times.$label" "$@" > /dev/null 2>> "$WORK/errors"; then
    echo "$label failed" >> "$WORK/errors"
  else
    cat "$WORK/times.$label" >> "$WORK/times"
  fi
  rm -f "$WORK/times.$label"
}

measure idle-vantiro "$CLI" send -X POST "$URL"
measure idle-curl curl -sS -X POST -o /dev/null "$URL"
for ((i = 0; i < REPS; ++i)); do
  for side in $(printf '%s\n' vb cb ct vf cf | shuf); do
    case $side in
      vb) measure binary-vantiro "$CLI" send --data-binary "@$FILE" "$URL" ;;
      cb) measure binary-curl curl -sS -o /dev/null -H "Expect:" --data-binary "@$FILE" "$URL" ;;
      ct) measure binary-curl-streamed curl -sS -o /dev/null -H "Expect:" -X POST -T "$FILE" "$URL" ;;
      vf) measure multipart-vantiro "$CLI" send -F "f=@$FILE" "$URL" ;;
      cf) measure multipart-curl curl -sS -o /dev/null -H "Expect:" -F "f=@$FILE" "$URL" ;;
    esac
  done
done

python3 - "$WORK/times" "$SIZE_MIB" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    label, wall, rss = line.split()
    runs.setdefault(label, []).append((float(wall), int(rss)))
size = sys.argv[2]
idle = {side: runs[f"idle-{side}"][0][1] for side in ("vantiro", "curl")}
for kind, peer_label in (("binary", "curl"), ("binary", "curl-streamed"), ("multipart", "curl")):
    if f"{kind}-vantiro" not in runs:
        print(f"{size} MiB {kind}: vantiro-cli failed")
        continue
    ours = statistics.median(w for w, _ in runs[f"{kind}-vantiro"])
    rss = max(r for _, r in runs[f"{kind}-vantiro"])
    line = (f"{size} MiB {kind}: vantiro-cli {ours:.2f} s, peak RSS {rss / 1024:.1f} MiB (idle "
            f"{idle['vantiro'] / 1024:.1f} MiB, growth {(rss - idle['vantiro']) / 1024:.1f} MiB, target <= 32); ")
    if f"{kind}-{peer_label}" in runs:
        peer = statistics.median(w for w, _ in runs[f"{kind}-{peer_label}"])
        peer_rss = max(r for _, r in runs[f"{kind}-{peer_label}"])
        line += (f"{peer_label} {peer:.2f} s, ratio {ours / peer:.2f} (target <= 1.2), "
                 f"peak RSS {peer_rss / 1024:.1f} MiB")
    else:
        line += f"{peer_label} failed"
    print(line)
PY
if [[ -s "$WORK/errors" ]]; then
  echo "errors:" >&2
  cat "$WORK/errors" >&2
fi
