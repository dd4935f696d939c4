/*
 * Decodes a whole audio file through a GStreamer pipeline and collects its samples, so that tests
 * can compare a claimed length with the sound itself. The file source and decoder are linked at
 * once, but the decoder's output pad appears only while the pipeline runs, and a handler then
 * joins it to the mono 16-bit chain. Each buffer that reaches the sink is appended to a struct on
 * the stack of the waiting caller, who reads it once the pipeline has stopped.
 */
#include "tests/platform/mci/audio_fixtures.h"

#include <cstdint>
#include <gst/gst.h>
#include <mutex>
#include <vector>

namespace mcitest {
namespace {

struct Decoded {
    std::vector<int16_t> samples;
    int rate = 0;
};

void onHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
    auto* decoded = static_cast<Decoded*>(data);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const auto* s = reinterpret_cast<const int16_t*>(map.data);
        decoded->samples.insert(decoded->samples.end(), s, s + map.size / 2);
        gst_buffer_unmap(buffer, &map);
    }
    // The rate is taken from the pad's caps and kept once known; if it stays 0, the decode counts
    // as failed.
    if (decoded->rate == 0) {
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &decoded->rate);
            gst_caps_unref(caps);
        }
    }
}

} // namespace

// bin takes over the floating references of all three elements. audioconvert changes format and
// channels but does not resample, so the rate seen at sink is the file's own.
GstElement* addMonoS16Chain(GstElement* bin, GstElement* sink) {
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstCaps* caps = gst_caps_from_string("audio/x-raw,format=S16LE,channels=1");
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(bin), convert, filter, sink, nullptr);
    gst_element_link_many(convert, filter, sink, nullptr);
    return convert;
}

std::vector<int16_t> decodedSamples(const std::string& path, int* rate) {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* src = gst_element_factory_make("filesrc", nullptr);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(src, "location", path.c_str(), nullptr);
    // Without sync the sink takes buffers as fast as they decode, not in real time; fakesink emits
    // no handoff unless told to.
    g_object_set(sink, "sync", FALSE, "signal-handoffs", TRUE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), src, decode, nullptr);
    gst_element_link(src, decode);
    GstElement* convert = addMonoS16Chain(pipeline, sink);
    g_signal_connect(decode, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer c) {
                         GstPad* sinkPad = gst_element_get_static_pad(GST_ELEMENT(c), "sink");
                         // Only the first pad gets the chain; further pads stay unlinked.
                         if (!gst_pad_is_linked(sinkPad))
                             gst_pad_link(pad, sinkPad);
                         gst_object_unref(sinkPad);
                     }),
                     convert);
    Decoded decoded;
    g_signal_connect(sink, "handoff", G_CALLBACK(onHandoff), &decoded);

    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* msg = gst_bus_timed_pop_filtered(
        bus, 30 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // A null message means the 30 seconds ran out, which counts as failure like an error.
    const bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    if (msg)
        gst_message_unref(msg);
    gst_object_unref(bus);
    // Going to NULL stops the streaming threads, so nothing writes to decoded after this.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    *rate = decoded.rate;
    if (!ok || decoded.rate == 0)
        return {};
    return std::move(decoded.samples);
}

double decodedSeconds(const std::string& path) {
    int rate = 0;
    const std::vector<int16_t> samples = decodedSamples(path, &rate);
    // With one channel, samples over rate is seconds: 132300 / 44100 = 3.0. Samples are returned
    // only with a nonzero rate, so the division is sound.
    return samples.empty() ? -1 : static_cast<double>(samples.size()) / rate;
}

} // namespace mcitest
