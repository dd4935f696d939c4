#!/usr/bin/env bash
# Installs what is missing, builds everything (the benchmarks too, which ./run.sh
# leaves out of the same build/) and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh" --tests
"$root/scripts/build.sh" -DTUNAVO_TESTS=ON -DTUNAVO_BENCH=ON
cd "${TUNAVO_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "${TUNAVO_JOBS:-$(nproc)}" --timeout 600
