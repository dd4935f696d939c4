#!/usr/bin/env bash
# Builds the tests that open no window with the address and undefined-behaviour
# sanitizers into build-sanitize/ (or $TUNAVO_SANITIZE_DIR) and runs them, so
# that a memory fault fails a test even where it would not crash.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TUNAVO_SANITIZE_DIR:-$root/build-sanitize}
cmake -S "$root" -B "$build" -G Ninja -DTUNAVO_SANITIZE=ON -DTUNAVO_TESTS=ON -DTUNAVO_BENCH=OFF \
  >/dev/null
cmake --build "$build" -j "${TUNAVO_JOBS:-$(nproc)}" --target window_free_tests
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0
cd "$build"
# Only the programs built above: the others stand in ctest's list as *_NOT_BUILT.
# The Wine tests drive the Windows build, which no sanitizer reaches.
ctest --output-on-failure -j "${TUNAVO_JOBS:-$(nproc)}" --timeout 900 -E '_NOT_BUILT$' -LE wine
