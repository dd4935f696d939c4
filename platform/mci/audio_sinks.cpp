#include "platform/mci/audio_sinks.h"

#include "platform/trace.h"

#include <cstdlib>
#include <cstring>
#include <gst/gst.h>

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

// The machine's output through autoaudiosink; nullptr when it finds no real
// output (autoaudiosink then falls back to a fakesink of its own).
GstElement* makeSystemSink() {
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (!sink)
        return nullptr;
    gst_object_ref_sink(sink);
    if (gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
        return nullptr;
    }
    bool real = false;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstElement* child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(child);
        const char* name = factory ? gst_plugin_feature_get_name(factory) : "";
        if (std::strcmp(name, "fakesink") != 0) {
            real = true;
            setIfPresent(child, "buffer-time", kBufferTimeUs);
            setIfPresent(child, "latency-time", kLatencyTimeUs);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    if (!real) {
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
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
