#include "platform/mci/audio_sinks.h"

#include "platform/trace.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gst/gst.h>
#include <mutex>

namespace mci {
namespace {

// A real output wakes up once per ring-buffer segment: larger segments, fewer
// wake-ups. Latency does not matter to a music player.
constexpr gint64 kBufferTimeUs = 500000;
constexpr gint64 kLatencyTimeUs = 100000;

void setIfPresent(GstElement* element, const char* property, gint64 value) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), property))
        g_object_set(element, property, value, nullptr);
}

bool isFakeSink(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory && std::strcmp(gst_plugin_feature_get_name(factory), "fakesink") == 0;
}

// autoaudiosink makes its output anew whenever it comes up from NULL, as it
// does when playbin goes back to READY, so each new output is set up here.
void onOutputAdded(GstBin*, GstElement* output, gpointer) {
    if (isFakeSink(output))
        return;
    setIfPresent(output, "buffer-time", kBufferTimeUs);
    setIfPresent(output, "latency-time", kLatencyTimeUs);
}

// Looking for an output that is not there costs more than the rest of an
// open, so a failed look is trusted for a while before the next one.
constexpr std::chrono::seconds kNoOutputTrusted{10};
std::mutex noOutputMutex;
std::chrono::steady_clock::time_point noOutputSince; // guarded by noOutputMutex
bool noOutputKnown = false;                          // guarded by noOutputMutex

bool recentlyFoundNoOutput() {
    std::lock_guard<std::mutex> lock(noOutputMutex);
    return noOutputKnown && std::chrono::steady_clock::now() - noOutputSince < kNoOutputTrusted;
}

void rememberNoOutput() {
    std::lock_guard<std::mutex> lock(noOutputMutex);
    noOutputKnown = true;
    noOutputSince = std::chrono::steady_clock::now();
}

// The machine's output through autoaudiosink; nullptr when it finds no real
// output (autoaudiosink then falls back to a fakesink of its own).
GstElement* makeSystemSink() {
    if (recentlyFoundNoOutput())
        return nullptr;
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (!sink)
        return nullptr;
    gst_object_ref_sink(sink);
    g_signal_connect(sink, "element-added", G_CALLBACK(onOutputAdded), nullptr);
    if (gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
        rememberNoOutput();
        return nullptr;
    }
    bool real = false;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        if (!isFakeSink(GST_ELEMENT(g_value_get_object(&item))))
            real = true;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    if (!real) {
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
        rememberNoOutput();
        return nullptr;
    }
    return sink;
}

// Renders nothing but waits for each buffer's time, so positions advance as
// they would with sound.
GstElement* makeSilentSink() {
    GstElement* sink = gst_element_factory_make("fakesink", "silent-audio-sink");
    if (!sink)
        return nullptr;
    g_object_set(sink, "sync", TRUE, "enable-last-sample", FALSE, nullptr);
    gst_object_ref_sink(sink);
    return sink;
}

struct SinkKind {
    const char* name;
    GstElement* (*make)();
};

// Tried in order when TUNAVO_AUDIO_SINK is unset.
const SinkKind kSinks[] = {
    {"auto", makeSystemSink},
    {"silent", makeSilentSink},
};

} // namespace

GstElement* makeAudioSink() {
    const char* wanted = std::getenv("TUNAVO_AUDIO_SINK");
    for (const SinkKind& kind : kSinks) {
        if (wanted && *wanted && std::strcmp(wanted, kind.name) != 0)
            continue;
        if (GstElement* sink = kind.make()) {
            TRACE("mci", "audio sink: %s", kind.name);
            return sink;
        }
    }
    return makeSilentSink();
}

} // namespace mci
