#!/usr/bin/env bash
# Benchmarks of the playback layer, each side by side with its bare GStreamer
# baseline. Usage: bench/mci/run_benchmarks.sh BUILD_DIR [open|cpu|pulse|pipewire|all]
# "pulse" plays to a private PulseAudio server it starts (needs pulseaudio and
# parec): Play to first sound, what the sink played through a jump, and client
# and server CPU per 60 s. "pipewire" (not part of "all") does the first two
# to a private PipeWire with its PulseAudio front (needs pipewire,
# pipewire-pulse, wireplumber and dbus-daemon).
set -euo pipefail
build=${1:?build folder}
what=${2:-all}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TUNAVO_AUDIO_SINK=silent

# A 60 s 192 kbit/s MP3 of a sine with a little noise, so the encoder works for real.
gst-launch-1.0 -q audiotestsrc wave=sine num-buffers=2600 samplesperbuffer=1024 \
  ! audio/x-raw,rate=44100,channels=2 ! wavenc ! filesink location="$work/s.wav"
lame --quiet -b 192 "$work/s.wav" "$work/music.mp3"
# 6 s of noise, no two places of it alike, so that what the sink played can
# be lined up with the file.
gst-launch-1.0 -q audiotestsrc wave=white-noise volume=0.3 num-buffers=259 samplesperbuffer=1024 \
  ! audio/x-raw,rate=44100,channels=2 ! wavenc ! filesink location="$work/s.wav"
lame --quiet -b 192 "$work/s.wav" "$work/noise.mp3"
rm -f "$work/s.wav"

if [ "$what" = open ] || [ "$what" = all ]; then
  echo "== open + length (ms; lower is better)"
  for round in 1 2 3; do
    "$build/bin/mci_open_bench" first bare "$work/music.mp3"
    "$build/bin/mci_open_bench" first layer "$work/music.mp3"
  done
  "$build/bin/mci_open_bench" warm "$work/music.mp3" 200
fi

if [ "$what" = cpu ] || [ "$what" = all ]; then
  echo "== CPU to play 60 s to the silent sink (user+sys seconds; lower is better)"
  uri="file://$work/music.mp3"
  /usr/bin/time -f "gst-launch playbin: %U user + %S sys, %e s wall" \
    gst-launch-1.0 -q playbin uri="$uri" audio-sink="fakesink sync=true" &
  /usr/bin/time -f "layer (mcisend): %U user + %S sys, %e s wall" \
    "$build/bin/mcisend" "open $uri type MPEGVideo alias mp3" "play mp3" "wait 60500" \
    "status mp3 position" "status mp3 length" >/dev/null &
  wait
fi

if [ "$what" = pulse ] || [ "$what" = all ]; then
  unset TUNAVO_AUDIO_SINK
  "$build/bin/mci_pulse_bench" latency "$work/music.mp3" 10
  "$build/bin/mci_pulse_bench" faults "$work/noise.mp3" 8
  "$build/bin/mci_pulse_bench" cpu "$build/bin/mcisend" "$work/music.mp3" 60 2
fi

if [ "$what" = pipewire ]; then
  unset TUNAVO_AUDIO_SINK
  "$build/bin/mci_pulse_bench" latency "$work/music.mp3" 10 pipewire
  "$build/bin/mci_pulse_bench" faults "$work/noise.mp3" 8 pipewire
fi
