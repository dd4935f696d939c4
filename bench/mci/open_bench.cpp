// Time to open an MP3 and know its length: the layer side by side with a bare
// GStreamer program that prerolls the same file and asks for its duration.
//   open_bench first layer|bare FILE   one open in a fresh process (GStreamer start-up included)
//   open_bench warm FILE [ROUNDS]      both, interleaved round by round so that
//                                      load from elsewhere hits both alike
// Times in milliseconds.
#include "platform/mci/gst_device.h"
#include "platform/mci/session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gst/gst.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void startGstreamer() {
    static bool started = false;
    if (!started) {
        gst_init(nullptr, nullptr);
        started = true;
    }
}

// The baseline: what any GStreamer program must do to learn a file's length.
long long bareOpen(const std::string& path) {
    startGstreamer();
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", TRUE, nullptr);
    g_object_set(playbin, "uri", uri, "audio-sink", sink, nullptr);
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    gst_element_get_state(playbin, nullptr, nullptr, 5 * GST_SECOND);
    gint64 duration = -1;
    gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    g_free(uri);
    return duration / GST_MSECOND;
}

long long layerOpen(const std::string& path) {
    static mci::Session session(mci::makeGstDevice, mci::resolveElementPath);
    std::string reply;
    if (session.execute("open \"" + path + "\" type MPEGVideo alias mp3", &reply) != 0)
        return -1;
    session.execute("status mp3 length", &reply);
    const long long length = std::atoll(reply.c_str());
    session.execute("close mp3", &reply);
    return length;
}

double timed(long long (*open)(const std::string&), const std::string& path, long long* length) {
    const auto start = Clock::now();
    *length = open(path);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

int usage() {
    std::fprintf(stderr,
                 "usage: open_bench first layer|bare FILE | open_bench warm FILE [ROUNDS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const bool first = std::strcmp(argv[1], "first") == 0;
    if (first && argc < 4)
        return usage();
    char* real = realpath(argv[first ? 3 : 2], nullptr);
    if (!real) {
        std::perror(argv[first ? 3 : 2]);
        return 1;
    }
    const std::string path = real;
    std::free(real);
    long long length = 0;

    if (first) {
        const bool layer = std::strcmp(argv[2], "layer") == 0;
        const double ms = timed(layer ? layerOpen : bareOpen, path, &length);
        std::printf("first open, %s: %.2f ms (length %lld ms)\n", argv[2], ms, length);
        return 0;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 200;
    std::vector<double> bare, layer;
    long long bareLength = 0;
    timed(bareOpen, path, &bareLength); // both warm before measuring
    timed(layerOpen, path, &length);
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(timed(bareOpen, path, &bareLength));
        layer.push_back(timed(layerOpen, path, &length));
    }
    const double b = median(bare), l = median(layer);
    std::printf("warm open, median of %d: bare %.2f ms (length %lld), layer %.2f ms (length %lld), "
                "ratio %.2f\n",
                rounds, b, bareLength, l, length, l / b);
    return 0;
}
