#!/usr/bin/env bash
# Resident memory of the desktop program with a document of 1,000,000
# journeys open, on the offscreen platform.  Usage: bench/app_memory.sh [BUILD]
set -euo pipefail
build=${1:-build}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bench/bench_app" --write-document 1000000 "$tmp/million"
echo "document: $(stat -c %s "$tmp/million") bytes"
export XDG_CONFIG_HOME="$tmp" HOME="$tmp" QT_QPA_PLATFORM=offscreen
rss_of() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
"$build/src/app/jizdopis" 2>/dev/null & pid=$!
sleep 2; empty=$(rss_of $pid); kill $pid; wait $pid 2>/dev/null || true
"$build/src/app/jizdopis" "$tmp/million" 2>/dev/null & pid=$!
sleep 5; open=$(rss_of $pid); kill $pid; wait $pid 2>/dev/null || true
echo "resident memory, new document: $((empty / 1024)) MB"
echo "resident memory, 1,000,000 journeys open: $((open / 1024)) MB"
