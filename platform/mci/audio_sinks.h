// Where the sound goes: the machine's audio output, or a silent sink that
// keeps real time when there is none. The choice is made here and only here.
#pragma once

typedef struct _GstElement GstElement; // NOLINT(bugprone-reserved-identifier): GStreamer's name

namespace mci {

// A new sink for one device; the caller owns the returned reference. TUNAVO_AUDIO_SINK names an
// entry of the sink table ("auto", "silent"); unset, the machine's output is used when it has one,
// else the silent sink.
GstElement* makeAudioSink();

} // namespace mci
