#!/usr/bin/env bash
# Whole-process benchmarks of the player's window, side by side with baselines:
#   start-up to the first paint (tunavo vs a minimal Qt window),
#   idle resident memory after start-up (both),
#   CPU while playing a 60 s track (the player's window vs the playback layer alone,
#   and a minimal Qt window ticking once a second as the floor of any window),
#   and the share of the banner control looping the local banner beside it.
# It prints no goals: the goals are for whole processes, start-up included,
# and run_whole_cpu.sh measures them that way.
# Usage: bench/player/run_bench.sh BUILD_DIR [RUNS] [--no-cpu]
# CPU_ROUNDS (default 3) sets how often each CPU figure is measured; a round takes 6 minutes.
# Needs an X display; wraps itself in xvfb-run when there is none.
set -euo pipefail
. "$(dirname "$0")/tone_mp3.sh"
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-20}
cpu=${3:-}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$runs" "$cpu"
fi
bin=$build/bin
export TUNAVO_AUDIO_SINK=silent
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A registry of the run's own: the player registers its component there at its
# first start, and the user's registry stays as it was.
export TUNAVO_REGISTRY=$work/registry.reg

now_ns() { date +%s%N; }

startup_ms() { # program -> median ms over $runs runs of "start, first paint, quit"
  local times=()
  for ((i = 0; i < runs; i++)); do
    local t0 t1
    t0=$(now_ns)
    TUNAVO_EXIT_AFTER_PAINT=1 "$1" >/dev/null 2>&1
    t1=$(now_ns)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {m=a[int((NR+1)/2)]; printf "%.1f", m/1000}'
}

idle_rss_mb() { # program -> VmRSS in MB two seconds after start
  "$1" >/dev/null 2>&1 &
  local pid=$!
  sleep 2
  local kb
  kb=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v kb="$kb" 'BEGIN {printf "%.1f", kb/1024}'
}

# Warm the caches once.
TUNAVO_EXIT_AFTER_PAINT=1 "$bin/tunavo" >/dev/null 2>&1 || true
TUNAVO_EXIT_AFTER_PAINT=1 "$bin/bench_player_minimal_window" >/dev/null 2>&1 || true

base=$(startup_ms "$bin/bench_player_minimal_window")
ours=$(startup_ms "$bin/tunavo")
echo "start-up to first paint, median of $runs: minimal window ${base} ms, tunavo ${ours} ms," \
  "ratio $(awk -v a="$ours" -v b="$base" 'BEGIN {printf "%.2f", a/b}')"
echo "idle resident memory: minimal window $(idle_rss_mb "$bin/bench_player_minimal_window") MB," \
  "tunavo $(idle_rss_mb "$bin/tunavo") MB"

[ "$cpu" = "--no-cpu" ] && exit 0
make_tone_mp3 "$work"
uri="file://$work/tone.mp3"

cpu_ms() { # pid -> CPU milliseconds of its threads so far, to the nanosecond
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {printf "%.1f", ns / 1e6}'
}
steady_cpu_s() { # command... -> CPU seconds spent from 5 s to 55 s after start
  "$@" >/dev/null 2>&1 &
  local pid=$! a b
  sleep 5
  a=$(cpu_ms "$pid")
  sleep 50
  b=$(cpu_ms "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", (b - a) / 1000}'
}
open_cmd="open $uri type MPEGVideo alias mp3"
queries=()
for ((i = 0; i < 60; i++)); do queries+=("status mp3 position" "wait 1000"); done
# Each side is measured $CPU_ROUNDS times, round by round, so that load from
# elsewhere hits all alike; the medians are reported.
declare -A samples
measure() { # name command...
  local name=$1
  shift
  samples[$name]+="$(steady_cpu_s "$@") "
}
median() { # name -> median of its samples
  printf '%s\n' ${samples[$1]} | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
for ((round = 0; round < ${CPU_ROUNDS:-3}; round++)); do
  measure layer "$bin/mcisend" "$open_cmd" "play mp3" "wait 60000"
  # The player plays at volume 498 from start-up, which puts the volume
  # element to work; the layer at the same volume is the fair side.
  measure at_volume "$bin/mcisend" "$open_cmd" "setaudio mp3 volume to 498" "play mp3" "wait 60000"
  # The layer answering the position query once a second, as the player's timer asks it.
  measure polled "$bin/mcisend" "$open_cmd" "setaudio mp3 volume to 498" "play mp3" "${queries[@]}"
  measure floor "$bin/bench_player_ticking_window"
  measure player "$bin/bench_player_play" "$work/tone.mp3" 60
  # The same with the banner control looping the local banner in its strip, as in tunavo.
  measure banner "$bin/bench_player_play" "$work/tone.mp3" 60 --banner
done
for name in layer at_volume polled floor player banner; do
  declare "$name=$(median "$name")"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }
echo "CPU while playing (50 s of a 60 s track, start-up left out; medians of ${CPU_ROUNDS:-3} rounds):"
echo "  playback layer alone ${layer} s; at the player's volume ${at_volume} s;" \
  "that and a position query each second ${polled} s"
echo "  a minimal Qt window changing one caption each second, no playback: ${floor} s" \
  "= $(ratio "$floor" "$at_volume") of the layer at the player's volume"
echo "  player window ${player} s: ratio $(ratio "$player" "$at_volume") to the layer at the same volume" \
  "$(ratio "$player" "$layer") to the layer at full volume;" \
  "the window's own share $(awk -v a="$player" -v b="$at_volume" 'BEGIN {printf "%.3f", a - b}') s"
echo "  player window with the banner playing ${banner} s: the banner's share" \
  "$(awk -v a="$banner" -v b="$player" 'BEGIN {printf "%.2f s = %.1f%% of a core", a - b, (a - b) * 2}')"
