// What would sound: volume, the sound switch and the speed, measured on the
// samples that reach the sink.
#include "platform/mci/gst_device.h"
#include "platform/mci/session.h"
#include "tests/platform/mci/audio_fixtures.h"
#include "tests/support/test_env.h"

#include <chrono>
#include <cstdlib>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// Samples seen by the capture sink since the last reset.
struct Heard {
    uint64_t samples = 0;
    uint64_t signChanges = 0;
    int peak = 0;
    int rate = 0;
};

std::mutex heardMutex;
Heard heard;
int lastSign = 0;

void onHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    std::lock_guard<std::mutex> lock(heardMutex);
    if (heard.rate == 0) {
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &heard.rate);
            gst_caps_unref(caps);
        }
    }
    const auto* samples = reinterpret_cast<const int16_t*>(map.data);
    for (size_t i = 0; i < map.size / 2; ++i) {
        const int v = samples[i];
        heard.peak = std::max(heard.peak, std::abs(v));
        // A small dead band keeps noise around zero from counting.
        const int sign = v > 200 ? 1 : v < -200 ? -1 : 0;
        if (sign != 0 && lastSign != 0 && sign != lastSign)
            ++heard.signChanges;
        if (sign != 0)
            lastSign = sign;
    }
    heard.samples += map.size / 2;
    gst_buffer_unmap(buffer, &map);
}

// Converts to 16-bit mono and keeps real time like the silent sink.
GstElement* makeCaptureSink() {
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", TRUE, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(sink, "handoff", G_CALLBACK(onHandoff), nullptr);
    GstElement* convert = mcitest::addMonoS16Chain(bin, sink);
    GstPad* pad = gst_element_get_static_pad(convert, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    gst_object_ref_sink(bin);
    return bin;
}

// Lets what was decoded before a change drain, then listens for a while.
Heard listen() {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    {
        std::lock_guard<std::mutex> lock(heardMutex);
        heard = Heard{0, 0, 0, heard.rate};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::lock_guard<std::mutex> lock(heardMutex);
    return heard;
}

double frequency(const Heard& h) {
    return h.samples && h.rate ? h.signChanges / 2.0 / (double(h.samples) / h.rate) : 0;
}

TEST(SoundTest, VolumeSoundSwitchAndSpeedChangeWhatSounds) {
    TempDir dir;
    // A 440 Hz tone.
    ASSERT_TRUE(mcitest::makeMp3(dir / "tone.mp3", 7.0, "-b 128"));
    mci::Session session([] { return mci::makeGstDeviceWithSink(makeCaptureSink); },
                         mci::resolveElementPath);
    std::string reply;
    ASSERT_EQ(0u, session.execute("open \"" + (dir / "tone.mp3") + "\" alias mp3", &reply));
    ASSERT_EQ(0u, session.execute("play mp3", &reply));

    const Heard full = listen();
    EXPECT_GT(full.peak, 6000);
    EXPECT_NEAR(440, frequency(full), 25);

    ASSERT_EQ(0u, session.execute("setaudio mp3 volume to 500", &reply));
    const Heard half = listen();
    EXPECT_NEAR(full.peak / 2.0, half.peak, full.peak * 0.08);

    ASSERT_EQ(0u, session.execute("set mp3 audio all off", &reply));
    EXPECT_EQ(0, listen().peak);
    ASSERT_EQ(0u, session.execute("set mp3 audio all on", &reply));
    EXPECT_NEAR(half.peak, listen().peak, full.peak * 0.08);

    // Faster, yet the tone keeps its pitch and the sink keeps real time.
    ASSERT_EQ(0u, session.execute("set mp3 speed 1500", &reply));
    const Heard fast = listen();
    EXPECT_NEAR(440, frequency(fast), 25);
    EXPECT_NEAR(fast.rate * 0.5, double(fast.samples), fast.rate * 0.1);
    ASSERT_EQ(0u, session.execute("close mp3", &reply));
}

} // namespace
