#!/bin/sh
# Whole-process import of a 10,000-request Postman collection (200 nested folders, headers, JSON
# bodies, auth, scripts) into a fresh database with vantiro-cli, against jq reading and printing the
# same file, in the same run.
#
#   bench/import_vs_jq.sh BUILD_DIR        (a Release build with vantiro-cli and import_bench built)
set -eu
build=${1:?usage: $0 BUILD_DIR}
cli="$build/src/vantiro-cli"
generator="$build/bench/import_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

file="$work/orders.postman_collection.json"
"$generator" --generate "$file"
echo "collection: $(wc -c < "$file") bytes"

if command -v hyperfine > /dev/null 2>&1; then
    hyperfine --warmup 2 --runs 10 \
        --prepare "rm -rf '$work/db'" \
        -n "vantiro-cli import (fresh database)" "'$cli' import '$file' --db '$work/db/vantiro.db' > /dev/null 2>&1" \
        -n "jq . > /dev/null" "jq . '$file' > /dev/null"
else
    for i in 1 2 3; do
        rm -rf "$work/db"
        /usr/bin/time -f "vantiro-cli import: %e s, %M KB" "$cli" import "$file" --db "$work/db/vantiro.db" > /dev/null
        /usr/bin/time -f "jq . > /dev/null:   %e s, %M KB" jq . "$file" > /dev/null
    done
fi
