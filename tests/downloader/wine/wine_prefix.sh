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
    # Kept up between the tests' Wine calls; cleanup ends it.
    timeout 10 wineserver -p
    # No desktop integration (menus and file associations stay out of $HOME),
    # and no offer to install Mono or Gecko.
    WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d" timeout 300 wineboot -i
    ;;
cleanup)
    timeout 60 wineserver -k 2>/dev/null || true
    ;;
*)
    echo "usage: $0 setup|cleanup PREFIX" >&2
    exit 2
    ;;
esac
