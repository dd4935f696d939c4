#!/usr/bin/env bash
# Installs what is missing, builds, registers the download component and starts the player.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DTUNAVO_TESTS=OFF -DTUNAVO_BENCH=OFF
bin=${TUNAVO_BUILD_DIR:-$root/build}/bin
if [ -x "$bin/regsvr" ] && [ -f "$bin/libbrelix.so" ]; then
  "$bin/regsvr" "$bin/libbrelix.so" >/dev/null
fi
exec "$bin/tunavo"
