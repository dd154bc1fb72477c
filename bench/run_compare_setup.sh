#!/usr/bin/env bash
# Installs the peer of bench/run_compare.sh: newman 6 from the npm registry, into a cache directory of its own
# (never into the project). Prints the path of the newman executable.
# Usage: bench/run_compare_setup.sh   (NEWMAN_HOME overrides ~/.cache/vantiro-bench/newman)
set -euo pipefail

home=${NEWMAN_HOME:-${XDG_CACHE_HOME:-$HOME/.cache}/vantiro-bench/newman}
newman="$home/node_modules/.bin/newman"
if [[ ! -x "$newman" ]]; then
  command -v npm >/dev/null || { echo "npm is needed (apt-get install nodejs npm)" >&2; exit 2; }
  mkdir -p "$home"
  (cd "$home" && npm install --silent --no-audit --no-fund newman@6 >/dev/null)
fi
[[ -x "$newman" ]] || { echo "newman could not be installed into $home" >&2; exit 2; }
echo "$newman"
