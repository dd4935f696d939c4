#!/usr/bin/env bash
# Each hostile movie grown as large as the loader takes (mkhostile --largest),
# drawn by swfrender at its stage size under /usr/bin/time -v: the whole
# process's peak resident memory (goal: at most 256 MB) and its time for
# loading the movie and drawing frame FRAME (goal: at most 2 s a frame). The
# verdict goes by CPU time (user + system), as the work is one thread's and
# wall time on a busy machine counts waiting for a processor; both are shown.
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
printf '%-18s %10s %10s %8s %8s %s\n' movie "file B" "peak MB" "cpu s" "wall s" verdict
status=0
for movie in "$work"/*.swf; do
  name=$(basename "$movie" .swf)
  # A run past a minute is stopped: the goal is two seconds.
  rc=0
  /usr/bin/time -v timeout 60 "$bin/swfrender" "$movie" "$work/out.png" --frame "$frame" \
    >/dev/null 2>"$work/time" || rc=$?
  rss_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time" |
    awk -F: '{s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s}')
  cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {printf "%.2f", s}' "$work/time")
  verdict=ok
  [ "$rc" -eq 0 ] || verdict="ok (refused)"
  if [ "$rss_kb" -gt $((256 * 1024)) ] || awk -v c="$cpu" -v f="$frame" 'BEGIN {exit !(c > 2 * f)}'; then
    verdict=OVER
    status=1
  fi
  printf '%-18s %10s %10d %8s %8s %s\n' "$name" "$(stat -c %s "$movie")" $((rss_kb / 1024)) "$cpu" \
    "$wall" "$verdict"
done
exit $status
