#!/usr/bin/env bash
# Cold cost of the banner steps of the window's load, median over fresh
# processes: the local banner into the SWF control, flashcfg.ini, and the
# component's first creation (dlopen of libbrelix.so and its libraries),
# puts and Run. Compare with bench/player/run_bench.sh's start-up to first
# paint to judge whether these steps belong before or after the first frame.
# Usage: bench/banner/run_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-20}
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TUNAVO_REGISTRY=$work/registry.reg QT_QPA_PLATFORM=offscreen
"$bin/regsvr" "$bin/libbrelix.so" >/dev/null
cp "$bin/locflash.swf" "$bin/flashcfg.ini" "$work/"

"$bin/bench_banner_cold_startup" "$work" >/dev/null 2>&1 # warm the file caches
for ((i = 0; i < runs; i++)); do
  "$bin/bench_banner_cold_startup" "$work" 2>/dev/null
done >"$work/runs"
median() { # column -> median in ms
  awk -v c="$1" '{print $c}' "$work/runs" | sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]/1000}'
}
created=$(awk '{n += $8} END {print n}' "$work/runs")
echo "banner steps, median of $runs cold runs: local banner $(median 2) ms," \
  "flashcfg.ini $(median 4) ms, component created+driven+run $(median 6) ms" \
  "(created in $created of $runs)"
