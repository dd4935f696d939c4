#!/usr/bin/env bash
# Whole-process cost of the player as a user runs it, side by side with its
# baselines, each process measured from exec to exit (start-up included):
#   start-up: exec to exit right after the first paint, tunavo against a
#     minimal Qt window, interleaved pairs; wall-clock and CPU medians and
#     peak memory;
#   CPU for 60 s of a 192 kbps MP3 played in real time to the silent sink:
#     bare playbin, the playback layer alone, the player's window with an
#     empty strip, the window with the local banner looping, the same with
#     another window covering it whole; and the X server's CPU over each of
#     the windows' runs.
# Usage: bench/player/run_whole_cpu.sh BUILD_DIR [PAIRS] [ROUNDS]
# PAIRS (default 15) start-up pairs; ROUNDS (default 3) CPU rounds of 5 minutes.
# BASE=OTHER_BUILD_DIR adds that build's two windows to each round, to compare.
# Starts its own Xvfb, so that its CPU is the windows' alone.
set -euo pipefail
. "$(dirname "$0")/tone_mp3.sh"
build=$(cd "${1:?build folder}" && pwd)
pairs=${2:-15}
rounds=${3:-3}
bin=$build/bin
base=${BASE:+$(cd "$BASE" && pwd)/bin}
export TUNAVO_AUDIO_SINK=silent
work=$(mktemp -d)

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# Runs a command to its end; prints its CPU seconds (user + system), its peak
# resident memory in MB and its wall-clock ms. Only the child is counted.
cat >"$work/run.py" <<'PY'
import os, subprocess, sys, time
t0 = time.monotonic()
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, status, ru = os.wait4(p.pid, 0)
wall = (time.monotonic() - t0) * 1000
print(f"{ru.ru_utime + ru.ru_stime:.3f} {ru.ru_maxrss / 1024:.1f} {wall:.1f}")
PY
run() { /usr/bin/python3 "$work/run.py" "$@"; }
xcpu_ns() { cat /proc/$xpid/task/*/schedstat | awk '{ns += $1} END {print ns}'; }

declare -A samples
add() { samples[$1]+="$2 "; }
median() { printf '%s\n' ${samples[$1]} | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }

# Start-up, interleaved so that load from elsewhere hits both alike.
for p in tunavo bench_player_minimal_window; do TUNAVO_EXIT_AFTER_PAINT=1 run "$bin/$p" >/dev/null; done
for ((i = 0; i < pairs; i++)); do
  for side in min:bench_player_minimal_window tun:tunavo ${base:+base:$base/tunavo}; do
    name=${side%%:*} program=${side#*:}
    [ "${program:0:1}" = / ] || program=$bin/$program
    read -r cpu mem ms < <(TUNAVO_EXIT_AFTER_PAINT=1 run "$program")
    add "${name}_ms" "$ms"; add "${name}_mb" "$mem"; add "${name}_cpu" "$(awk -v s="$cpu" 'BEGIN {print s * 1000}')"
  done
done
# Wall-clock time is the goal; CPU time is less at the mercy of load from elsewhere.
startup() { # name label
  echo "  $2 $(median "$1_ms") ms ($(ratio "$(median "$1_ms")" "$(median min_ms)")x)," \
    "CPU $(median "$1_cpu") ms ($(ratio "$(median "$1_cpu")" "$(median min_cpu)")x), $(median "$1_mb") MB peak"
}
echo "start-up to first paint and exit, medians of $pairs interleaved pairs (goal <= 1.2x, under 35 MB):"
startup min "minimal window"
startup tun "tunavo        "
[ -z "$base" ] || startup base "base tunavo   "

[ "$rounds" -gt 0 ] || exit 0
make_tone_mp3 "$work"
uri="file://$work/tone.mp3"

measure() { # name command...: the process's CPU, and the X server's over the same run
  local name=$1 x0 x1 cpu
  shift
  x0=$(xcpu_ns)
  read -r cpu _ _ < <(run "$@")
  x1=$(xcpu_ns)
  add "$name" "$cpu"
  add "x_$name" "$(awk -v a="$x0" -v b="$x1" 'BEGIN {printf "%.3f", (b - a) / 1e9}')"
}
names=(playbin layer window banner covered)
[ -n "$base" ] && names+=(base_window base_banner)
for ((round = 0; round < rounds; round++)); do
  measure playbin gst-launch-1.0 -q playbin "uri=$uri" "audio-sink=fakesink sync=true"
  measure layer "$bin/mcisend" "open $uri type MPEGVideo alias mp3" "play mp3" "wait 60000"
  measure window "$bin/bench_player_play" "$work/tone.mp3" 60
  measure banner "$bin/bench_player_play" "$work/tone.mp3" 60 --banner
  measure covered "$bin/bench_player_play" "$work/tone.mp3" 60 --banner --covered
  if [ -n "$base" ]; then
    measure base_window "$base/bench_player_play" "$work/tone.mp3" 60
    measure base_banner "$base/bench_player_play" "$work/tone.mp3" 60 --banner
  fi
done
echo "CPU s for 60 s played, whole process, medians of $rounds interleaved rounds" \
  "(X server's CPU over the same run in brackets):"
for name in "${names[@]}"; do
  printf '  %-12s %s  [X %s]\n' "$name" "$(median "$name")" "$(median "x_$name")"
done
echo "  banner / window $(ratio "$(median banner)" "$(median window)") (goal <= 1.1);" \
  "banner / playbin $(ratio "$(median banner)" "$(median playbin)") (goal <= 0.7)"
