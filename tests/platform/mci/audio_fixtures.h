// Test audio made on the spot: sine WAVs encoded by lame, and a decoder that
// counts what GStreamer really plays.
#pragma once

#include <string>

typedef struct _GstElement GstElement;

namespace mcitest {

// Encodes seconds of a 440 Hz sine (44.1 kHz stereo) to an MP3 at path with
// the given lame options ("-b 128", "-V 4 -t"). Returns false when lame fails.
bool makeMp3(const std::string& path, double seconds, const std::string& lameOptions);

// The playing time of a file measured by decoding all of it to raw samples
// with GStreamer; -1 when it does not decode.
double decodedSeconds(const std::string& path);

// Adds audioconvert ! capsfilter (16-bit mono) ! sink to bin, linked, and
// returns the converter, whose sink pad takes the audio.
GstElement* addMonoS16Chain(GstElement* bin, GstElement* sink);

} // namespace mcitest
