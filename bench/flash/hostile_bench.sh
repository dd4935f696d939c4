#!/usr/bin/env bash
# Each hostile movie grown as large as the loader takes (mkhostile --largest),
# drawn by swfrender at its stage size under /usr/bin/time -v: the whole
# process's peak resident memory (goal: at most 256 MB) and its wall time for
# loading the movie and drawing frame FRAME (goal: at most 2 s a frame).
# Needs a build with the tests (mkhostile is built beside them).
# Usage: bench/flash/hostile_bench.sh BUILD_DIR [FRAME]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
frame=${2:-1}
bin=$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$bin/mkhostile" "$work" --largest >/dev/null
printf '%-18s %10s %10s %8s %s\n' movie "file B" "peak MB" "wall s" verdict
status=0
for movie in "$work"/*.swf; do
  name=$(basename "$movie" .swf)
  /usr/bin/time -v "$bin/swfrender" "$movie" "$work/out.png" --frame "$frame" \
    >/dev/null 2>"$work/time" || true
  rss_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time" |
    awk -F: '{s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s}')
  verdict=ok
  if [ "$rss_kb" -gt $((256 * 1024)) ] || awk -v w="$wall" -v f="$frame" 'BEGIN {exit !(w > 2 * f)}'; then
    verdict=OVER
    status=1
  fi
  printf '%-18s %10s %10d %8s %s\n' "$name" "$(stat -c %s "$movie")" $((rss_kb / 1024)) "$wall" \
    "$verdict"
done
exit $status
