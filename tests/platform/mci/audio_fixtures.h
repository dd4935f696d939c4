// Test audio made on the spot, and a decoder that counts what GStreamer
// really plays.
#pragma once

#include "tests/support/make_mp3.h"

#include <cstdint>
#include <string>
#include <vector>

typedef struct _GstElement GstElement; // NOLINT(bugprone-reserved-identifier): GStreamer's name

namespace mcitest {

using ::makeMp3;
using mp3fixture::Signal;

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
