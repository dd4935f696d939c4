# Sourced by the player benchmarks. make_tone_mp3 FOLDER: writes FOLDER/tone.mp3,
# 60 s of a 440 Hz sine at 192 kbit/s, the track every CPU figure plays.
make_tone_mp3() {
  python3 - "$1/tone.wav" <<'PY'
import math, struct, sys, wave
rate = 44100
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    frame = bytearray()
    for i in range(rate * 60):
        v = int(8000 * math.sin(i * 440 * 2 * math.pi / rate))
        frame += struct.pack("<hh", v, v)
    w.writeframes(bytes(frame))
PY
  lame --quiet -b 192 "$1/tone.wav" "$1/tone.mp3"
}
