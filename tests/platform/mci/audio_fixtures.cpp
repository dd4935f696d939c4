#include "tests/platform/mci/audio_fixtures.h"

#include <cstdint>
#include <gst/gst.h>
#include <mutex>

namespace mcitest {
namespace {

struct Count {
    uint64_t bytes = 0;
    int rate = 0;
};

void onHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
    auto* count = static_cast<Count*>(data);
    count->bytes += gst_buffer_get_size(buffer);
    if (count->rate == 0) {
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &count->rate);
            gst_caps_unref(caps);
        }
    }
}

} // namespace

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

double decodedSeconds(const std::string& path) {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* src = gst_element_factory_make("filesrc", nullptr);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(src, "location", path.c_str(), nullptr);
    g_object_set(sink, "sync", FALSE, "signal-handoffs", TRUE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), src, decode, nullptr);
    gst_element_link(src, decode);
    GstElement* convert = addMonoS16Chain(pipeline, sink);
    g_signal_connect(decode, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer c) {
                         GstPad* sinkPad = gst_element_get_static_pad(GST_ELEMENT(c), "sink");
                         if (!gst_pad_is_linked(sinkPad))
                             gst_pad_link(pad, sinkPad);
                         gst_object_unref(sinkPad);
                     }),
                     convert);
    Count count;
    g_signal_connect(sink, "handoff", G_CALLBACK(onHandoff), &count);

    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* msg = gst_bus_timed_pop_filtered(
        bus, 30 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
    if (msg)
        gst_message_unref(msg);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (!ok || count.rate == 0)
        return -1;
    return static_cast<double>(count.bytes / 2) / count.rate;
}

} // namespace mcitest
