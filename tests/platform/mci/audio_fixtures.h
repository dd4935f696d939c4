// Test audio made on the spot, and a decoder that counts what GStreamer
// really plays.
#pragma once

#include "tests/support/make_mp3.h"

#include <string>

typedef struct _GstElement GstElement;

namespace mcitest {

using ::makeMp3;

// The playing time of a file measured by decoding all of it to raw samples
// with GStreamer; -1 when it does not decode.
double decodedSeconds(const std::string& path);

// Adds audioconvert ! capsfilter (16-bit mono) ! sink to bin, linked, and
// returns the converter, whose sink pad takes the audio.
GstElement* addMonoS16Chain(GstElement* bin, GstElement* sink);

} // namespace mcitest
