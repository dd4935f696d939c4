// Test audio made on the spot: sine WAVs encoded by lame, and a decoder that
// counts what GStreamer really plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace mcitest {

// What a made MP3 holds: a 440 Hz sine, or noise from a fixed seed, in which
// every stretch differs from every other, so that a gap, repeat or skip in
// what is played shows.
enum class Signal { Sine, Noise };

// Encodes seconds of the signal (44.1 kHz stereo, both channels alike) to an
// MP3 at path with the given lame options ("-b 128", "-V 4 -t"). Returns false
// when lame fails.
bool makeMp3(const std::string& path, double seconds, const std::string& lameOptions,
             Signal signal = Signal::Sine);

// The whole file decoded by GStreamer to 16-bit mono; empty when it does not
// decode. rate receives the sample rate.
std::vector<int16_t> decodedSamples(const std::string& path, int* rate);

// The playing time of a file measured by decoding all of it; -1 when it does
// not decode.
double decodedSeconds(const std::string& path);

// Adds audioconvert ! capsfilter (16-bit mono) ! sink to bin, linked, and
// returns the converter, whose sink pad takes the audio.
GstElement* addMonoS16Chain(GstElement* bin, GstElement* sink);

} // namespace mcitest
