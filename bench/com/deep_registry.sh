#!/usr/bin/env bash
# Start-up cost of a registry file holding one key 30,000 levels deep (damage:
# keys go 512 levels deep at most; the rest of the file is read). Each process
# is measured whole under /usr/bin/time -v: kwrun creating Brelix.KwFile by
# its ProgID (reads only), and regsvr registering the library again (a write,
# which keeps the damaged file as registry.reg.bad). Goal: peak RSS <= 64 MB
# and <= 0.5 s each.
# Usage: bench/com/deep_registry.sh BUILD_DIR [DEPTH]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
depth=${2:-30000}
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TUNAVO_REGISTRY=$work/registry.reg

"$bin/regsvr" "$bin/libbrelix.so" >/dev/null
cp "$TUNAVO_REGISTRY" "$work/registered.reg"
{
  printf '[HKEY_CLASSES_ROOT'
  for ((i = 0; i < depth; i++)); do printf '\\d'; done
  printf ']\n@="deep"\n'
} >"$work/deep.txt"

status=0
measure() { # NAME COMMAND...
  local name=$1
  shift
  cat "$work/registered.reg" "$work/deep.txt" >"$TUNAVO_REGISTRY"
  rm -f "$TUNAVO_REGISTRY".bad*
  /usr/bin/time -v "$@" >/dev/null 2>"$work/time.txt" || {
    cat "$work/time.txt" >&2
    echo "$name: failed" >&2
    status=1
    return
  }
  local mb s
  mb=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$work/time.txt")
  s=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); print (n == 3 ? p[1] * 3600 + p[2] * 60 + p[3] : p[1] * 60 + p[2])}' "$work/time.txt")
  local verdict=ok
  awk -v m="$mb" -v t="$s" 'BEGIN {exit !(m <= 64 && t <= 0.5)}' || { verdict="OVER (goal <= 64 MB, <= 0.5 s)"; status=1; }
  printf '%-8s depth %-7s peak %7s MB  %6s s  %s\n' "$name" "$depth" "$mb" "$s" "$verdict"
}

measure kwrun "$bin/kwrun" --wait 5
measure regsvr "$bin/regsvr" "$bin/libbrelix.so"
exit $status
