#!/usr/bin/env bash
# Builds the SWF fuzz targets with clang into build-fuzz/ (or $TUNAVO_FUZZ_DIR)
# and runs them over the seeds and past findings, then fuzzes each for a short
# while, every input held to the memory and time limits below. Extra arguments
# are more inputs (files or folders), e.g. the movies mkhostile writes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TUNAVO_FUZZ_DIR:-$root/build-fuzz}
seconds=${TUNAVO_FUZZ_SECONDS:-20}
# Per input, on the sanitized build: a movie within its budgets stays far
# below both (its budgets add up to ~190 MB, and the sanitizers' shadow and
# redzones to a third more); every movie that once took a gigabyte or
# froze a frame for tens of seconds goes beyond one of them.
rss_mb=448
timeout_s=10
CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -G Ninja -DTUNAVO_FUZZ=ON \
  -DTUNAVO_TESTS=OFF -DTUNAVO_BENCH=OFF >/dev/null
cmake --build "$build" -j "${TUNAVO_JOBS:-$(nproc)}" --target swf_fuzz swf_render_fuzz
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=quarantine_size_mb=16:malloc_context_size=8
export LSAN_OPTIONS=suppressions=$root/platform/flash/fuzz/lsan.supp
cases=$root/tests/platform/flash/fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds"
cp "$cases"/*.swf "$work/seeds/"
for input in "$@"; do
  if [ -d "$input" ]; then cp "$input"/* "$work/seeds/"; else cp "$input" "$work/seeds/"; fi
done
for target in swf_fuzz swf_render_fuzz; do
  echo "== $target"
  limits=(-rss_limit_mb=$rss_mb -timeout=$timeout_s -artifact_prefix="$work/")
  # Every seed, past finding and given input once...
  "$build/bin/$target" "${limits[@]}" -runs=0 "$cases/corpus" "$work/seeds" \
    2>"$work/log" || { tail -40 "$work/log"; exit 1; }
  grep -E '^#[0-9]+ +INITED' "$work/log" || tail -1 "$work/log"
  # ...then a short run from the seeds, new inputs kept out of the checkout.
  mkdir -p "$work/$target"
  "$build/bin/$target" "${limits[@]}" -max_total_time="$seconds" "$work/$target" \
    "$cases/corpus" 2>"$work/log" || { tail -40 "$work/log"; exit 1; }
  grep -E '^#[0-9]+ +DONE' "$work/log" || tail -1 "$work/log"
done
