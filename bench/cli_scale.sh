#!/usr/bin/env bash
# The command-line tool and the PDF printout at the size of a million
# journeys: wall time and peak memory of whole processes.
#
#   bench/cli_scale.sh [BUILD] [EARLIER]
#
# BUILD (default build-bench) holds the programs measured; EARLIER, when
# given, is a folder with jizdopis-cli (and jizdopis) of an earlier build,
# measured in the same run for comparison.  A run of more than 150 s is
# stopped and shown as "timeout".
set -euo pipefail
build=${1:-build-bench}
earlier=${2:-}
n=${JIZDOPIS_BENCH_JOURNEYS:-1000000}
export TZ=${TZ:-Europe/Prague}
export QT_QPA_PLATFORM=offscreen
helper="$build/bench/cli_bench_data"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp"

"$helper" data "$n" "$tmp"
printf 'document: %d MB, JSON export: %d MB, %d journeys\n' \
  $(( $(stat -c %s "$tmp/doc.jzd") >> 20 )) $(( $(stat -c %s "$tmp/rising.json") >> 20 )) "$n"

declare -A secs mem
# measure NAME PROGRAM ARGS...: one run, its figures kept under NAME.
measure() {
  local name=$1; shift
  local r
  r=$("$helper" run 150 "$@")
  if [ "$r" = timeout ]; then
    secs[$name]=">150"; mem[$name]="-"
    printf '  %-34s %9s\n' "$name" "over 150 s"
    return
  fi
  read -r s m status <<<"$r"
  secs[$name]=$s; mem[$name]=$m
  [ "$status" = 0 ] || echo "  ($name ended with status $status)"
  printf '  %-34s %7.2f s %6d MB\n' "$name" "$s" "$m"
}

# suite LABEL CLI APP: every command with one build's programs.
suite() {
  local label=$1 cli=$2 app=$3
  echo "== $label"
  measure "$label show" "$cli" show "$tmp/doc.jzd"
  measure "$label export csv" "$cli" export "$tmp/doc.jzd" --format csv -o "$tmp/out.csv"
  measure "$label export json" "$cli" export "$tmp/doc.jzd" --format json -o "$tmp/out.json"
  for order in rising falling shuffled; do
    measure "$label import $order" "$cli" import "$tmp/$order.json" "$tmp/$order.jzd"
    if [ -f "$tmp/$order.jzd" ] && ! cmp -s "$tmp/$order.jzd" "$tmp/doc.jzd"; then
      echo "  ($label import $order: not the document exported)"
    fi
    rm -f "$tmp/$order.jzd"
  done
  if [ -x "$app" ]; then
    measure "$label --pdf 16 MB destination" "$app" --pdf "$tmp/long.pdf" "$tmp/long-destination.jzd"
  fi
  measure "$label logbook show" "$cli" show "$tmp/logbook.jzd"
  measure "$label logbook export csv" "$cli" export "$tmp/logbook.jzd" --format csv -o "$tmp/out.csv"
  measure "$label logbook export xlsx" "$cli" export "$tmp/logbook.jzd" --format xlsx -o "$tmp/out.xlsx"
  # The floor under a spreadsheet writer that packs with zlib: the sheet
  # alone, deflated at the fastest level and at the default level, the one
  # libxlsxwriter packs with (it has no setting for it).
  if [ -f "$tmp/out.xlsx" ] && command -v unzip >/dev/null && command -v python3 >/dev/null; then
    unzip -p "$tmp/out.xlsx" xl/worksheets/sheet1.xml > "$tmp/sheet1.xml"
    printf '  (the sheet: %d MB of XML)\n' $(( $(stat -c %s "$tmp/sheet1.xml") >> 20 ))
    for level in 1 6; do
      measure "$label sheet alone, zlib level $level" python3 -c '
import sys, zlib
c = zlib.compressobj(int(sys.argv[2]), zlib.DEFLATED, -15)
with open(sys.argv[1], "rb") as f:
    for piece in iter(lambda: f.read(1 << 20), b""):
        c.compress(piece)
c.flush()' "$tmp/sheet1.xml" "$level"
    done
    rm -f "$tmp/sheet1.xml"
  fi
  rm -f "$tmp/out.csv" "$tmp/out.json" "$tmp/out.xlsx" "$tmp/long.pdf"
}

if [ -n "$earlier" ]; then
  suite before "$earlier/jizdopis-cli" "$earlier/jizdopis"
fi
suite after "$build/tools/cli/jizdopis-cli" "$build/src/app/jizdopis"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a ~ /^[0-9.]+$/) printf "%.2f", a / b; else print "-" }'; }
echo "== goals (after)"
echo "  export json / export csv, time:    $(ratio "${secs[after export json]}" "${secs[after export csv]}") (at most 1.5)"
echo "  export json / show, memory:        $(ratio "${mem[after export json]}" "${mem[after show]}") (at most 1.5)"
for order in rising falling shuffled; do
  echo "  import $order / export json, time: $(ratio "${secs[after import $order]}" "${secs[after export json]}") (at most 2)"
done
echo "  logbook export xlsx / export csv, time: $(ratio "${secs[after logbook export xlsx]}" "${secs[after logbook export csv]}") (at most 3)"
for level in 1 6; do
  echo "  sheet alone, zlib level $level / export csv, time: $(ratio "${secs[after sheet alone, zlib level $level]:-}" "${secs[after logbook export csv]}") (the floor of the one above)"
done
echo "  logbook export xlsx / show, memory:      $(ratio "${mem[after logbook export xlsx]}" "${mem[after logbook show]}") (at most 2)"
echo "  import memory: up to ${mem[after import shuffled]} MB; the document in memory takes about ${mem[after show]} MB as show holds it," \
  "the input $(( $(stat -c %s "$tmp/rising.json") >> 20 )) MB"
