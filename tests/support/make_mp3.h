// MP3 files made on the spot: a 440 Hz sine or seeded noise (44.1 kHz
// stereo) written as a WAV and encoded by lame.
#pragma once

#include "tests/support/file_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace mp3fixture {

// Noise differs in every stretch from every other, so that a gap, repeat or
// skip in what is played shows where a sine would hide it.
enum class Signal { kSine, kNoise };

inline void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

inline void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v & 0xFFFF));
    put16(s, static_cast<uint16_t>(v >> 16));
}

inline std::string wav(double seconds, Signal signal) {
    const uint32_t rate = 44100;
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::string data;
    data.reserve(static_cast<size_t>(frames) * 4);
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < frames; ++i) {
        int16_t v;
        if (signal == Signal::kSine) {
            v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        } else {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<int16_t>(static_cast<int>(seed >> 16) % 16000 - 8000);
        }
        put16(data, static_cast<uint16_t>(v));
        put16(data, static_cast<uint16_t>(v));
    }
    std::string wav = "RIFF";
    put32(wav, 36 + static_cast<uint32_t>(data.size()));
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1);
    put16(wav, 2);
    put32(wav, rate);
    put32(wav, rate * 4);
    put16(wav, 4);
    put16(wav, 16);
    wav += "data";
    put32(wav, static_cast<uint32_t>(data.size()));
    return wav + data;
}

inline std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace mp3fixture

// Encodes seconds of the signal to an MP3 at path with the given lame options
// ("-b 128", "-V 4 -t"). lame works under plain names beside path, so that
// any name (one that is not UTF-8, say) can be made. False when lame fails.
inline bool makeMp3(const std::string& path, double seconds, const std::string& lameOptions,
                    mp3fixture::Signal signal = mp3fixture::Signal::kSine) {
    const std::string plain = path.substr(0, path.find_last_of('/') + 1) + "encoding";
    writeFile(plain + ".wav", mp3fixture::wav(seconds, signal));
    const std::string command = "lame --quiet " + lameOptions + " " +
                                mp3fixture::shellQuote(plain + ".wav") + " " +
                                mp3fixture::shellQuote(plain + ".mp3") + " 2>/dev/null";
    const bool encoded = std::system(command.c_str()) == 0;
    std::remove((plain + ".wav").c_str());
    return encoded && std::rename((plain + ".mp3").c_str(), path.c_str()) == 0;
}
