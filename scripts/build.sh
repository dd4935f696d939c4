#!/usr/bin/env bash
# Configures and builds into build/ (or $TUNAVO_BUILD_DIR); extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TUNAVO_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j "${TUNAVO_JOBS:-$(nproc)}"
