#!/usr/bin/env bash
# The whole banner exchange (query plus a passive 1 MiB FTP get) by the
# component through kwrun, beside the curl command line doing the same.
# Usage: bench/downloader/run_bench.sh BUILD_DIR [ROUNDS]
set -euo pipefail
exec /usr/bin/python3 "$(dirname "$0")/exchange_bench.py" "$@"
