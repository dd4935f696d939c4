#!/usr/bin/env bash
# The Wine prefix the Windows tests share: made fresh once per test run, with
# its wineserver kept running between the tests and ended afterwards.
#   wine_prefix.sh setup|cleanup PREFIX
set -euo pipefail
action=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEARCH=win64
case $action in
setup)
    timeout 60 wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # The server, and the services wineboot starts, live on after this script:
    # none may hold its output open, or the caller waits for them.
    log=$WINEPREFIX.log
    # Kept up between the tests' Wine calls; cleanup ends it.
    timeout 10 wineserver -p </dev/null >"$log" 2>&1
    # No desktop integration (menus and file associations stay out of $HOME),
    # and no offer to install Mono or Gecko.
    if ! WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d" \
        timeout 300 wineboot -i </dev/null >>"$log" 2>&1; then
        cat "$log" >&2
        exit 1
    fi
    ;;
cleanup)
    timeout 60 wineserver -k 2>/dev/null || true
    ;;
*)
    echo "usage: $0 setup|cleanup PREFIX" >&2
    exit 2
    ;;
esac
