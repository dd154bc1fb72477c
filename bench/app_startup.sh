#!/usr/bin/env bash
# Desktop start-up on a database of 100 collections and 10,000 requests: time from process start to the first
# painted frame of the main window, and resident memory once idle (targets: 0.3 s, 80 MB).
#
#   bench/app_startup.sh [build-dir] [runs]      (default: build/release, 5 runs)
#
# Build first: cmake --build <build-dir> --target app_startup_bench. Without a display the runs use a virtual X
# server (xvfb-run) when installed, otherwise Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-5}
bin="$build/bench/app_startup_bench"
[[ -x "$bin" ]] || { echo "missing $bin: build the app_startup_bench target" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" seed "$work" >/dev/null 2>&1

launcher=()
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  if command -v xvfb-run >/dev/null; then
    launcher=(xvfb-run -a -s "-screen 0 1920x1080x24")
  else
    export QT_QPA_PLATFORM=offscreen
  fi
fi

printf '%-4s %15s %17s %11s %11s %12s %12s\n' run first_frame_ms main_to_frame_ms database_ms startup_ms idle_rss_mb max_rss_mb
frames=()
for ((i = 1; i <= runs; i++)); do
  # The isolated home keeps the run away from the user's own settings and data.
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    "${launcher[@]}" /usr/bin/time -v "$bin" run "$work" >"$work/out" 2>"$work/time" || true
  frame=$(awk '/^first_frame_ms/ {print $2}' "$work/out")
  main=$(awk '/^main_to_frame_ms/ {print $2}' "$work/out")
  database=$(awk '/^context_ms/ {print $2}' "$work/out")
  startup=$(awk '/^startup_ms/ {print $2}' "$work/out")
  idle=$(awk '/^idle_rss_kb/ {printf "%.1f", $2 / 1024}' "$work/out")
  max=$(awk -F: '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$work/time")
  printf '%-4s %15s %17s %11s %11s %12s %12s\n' "$i" "${frame:-?}" "${main:-?}" "${database:-?}" "${startup:-?}" \
    "${idle:-?}" "${max:-?}"
  [[ -n "$frame" ]] && frames+=("$frame")
done
if ((${#frames[@]})); then
  median=$(printf '%s\n' "${frames[@]}" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
  echo "median first frame: ${median} ms (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
fi
