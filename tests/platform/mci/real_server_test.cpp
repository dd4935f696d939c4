// The layer against a real sound server: a private PulseAudio, or PipeWire
// with its PulseAudio front, with a null sink, reached through the layer's
// normal choice of sink. What the server played is recorded from the sink's
// monitor and lined up with the file.
#include "platform/mci/gst_device.h"
#include "platform/mci/session.h"
#include "tests/platform/mci/audio_fixtures.h"
#include "tests/platform/mci/heard_audio.h"
#include "tests/support/pulse_server.h"
#include "tests/support/stopwatch.h"
#include "tests/support/test_env.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pulsetest {
// Names the server in test names and messages.
void PrintTo(PulseServer::Kind kind, std::ostream* out) {
    *out << (kind == PulseServer::Kind::PipeWire                ? "PipeWire"
             : kind == PulseServer::Kind::PulseAudioWithRewinds ? "PulseAudioWithRewinds"
                                                                : "PulseAudio");
}
} // namespace pulsetest

namespace {

using pulsetest::MonitorRecorder;
using pulsetest::PulseServer;
using Kind = PulseServer::Kind;

constexpr int kRate = MonitorRecorder::kRate;

long ms(long samples) {
    return samples * 1000 / kRate;
}

bool installed(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A position asked for, with what the recording held at that moment.
struct Sample {
    const char* phase;
    uint32_t positionMs;
    size_t received;
    bool settled; // long enough after the last play that it must be true
};

class RealServerTest : public ::testing::TestWithParam<Kind> {
  protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        ASSERT_TRUE(mcitest::makeMp3(*dir_ / "noise.mp3", 6.0, "-b 192", mcitest::Signal::kNoise));
        int rate = 0;
        file_ = new std::vector<int16_t>(mcitest::decodedSamples(*dir_ / "noise.mp3", &rate));
        ASSERT_EQ(kRate, rate);
    }
    static void TearDownTestSuite() {
        delete file_;
        delete dir_;
    }

    void SetUp() override {
        const std::vector<const char*> programs =
            GetParam() == Kind::PulseAudio
                ? std::vector<const char*>{"pulseaudio", "parec", "pactl"}
                : std::vector<const char*>{"pipewire",    "pipewire-pulse", "wireplumber",
                                           "dbus-daemon", "parec",          "pactl"};
        for (const char* program : programs)
            if (!installed(program))
                GTEST_SKIP() << "needs " << program << " (scripts/install-deps.sh --tests)";
        server_ = std::make_unique<PulseServer>(GetParam());
        ASSERT_TRUE(server_->ok()) << server_->failure();
        address_ = std::make_unique<EnvVar>("PULSE_SERVER", server_->address().c_str());
        recorder_ = std::make_unique<MonitorRecorder>(*server_);
        ASSERT_TRUE(recorder_->ok());
    }
    void TearDown() override {
        session_.reset();
        recorder_.reset();
        address_.reset();
        server_.reset();
    }

    uint32_t send(const std::string& command) { return session_->execute(command, &reply_); }
    uint32_t number(const std::string& command) {
        EXPECT_EQ(0u, send(command)) << command;
        return static_cast<uint32_t>(std::stoul(reply_.empty() ? "0" : reply_));
    }
    // Asks for the position every 250 ms for a while; those asked 300 ms or
    // more after the last play must match what was heard.
    void watch(const char* phase, int forMs, bool playing) {
        const auto start = std::chrono::steady_clock::now();
        for (int waited = 250; waited <= forMs; waited += 250) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(waited));
            const size_t received = recorder_->received();
            const uint32_t position = number("status mp3 position");
            samples_.push_back({phase, position, received, !playing || waited >= 300});
        }
    }

    mcitest::HeardAudio playThrough();

    static TempDir* dir_;
    static std::vector<int16_t>* file_;
    std::unique_ptr<PulseServer> server_;
    std::unique_ptr<EnvVar> address_;
    EnvVar normalSink_{"TUNAVO_AUDIO_SINK", nullptr};
    std::unique_ptr<MonitorRecorder> recorder_;
    std::unique_ptr<mci::Session> session_ =
        std::make_unique<mci::Session>(mci::makeGstDevice, mci::resolveElementPath);
    std::string reply_;
    std::vector<Sample> samples_;
};

TempDir* RealServerTest::dir_ = nullptr;
std::vector<int16_t>* RealServerTest::file_ = nullptr;

// Play, pause, resume, a jump to 4 s, and on to the end, asking for the
// position all along; then what the server played, lined up with the file.
mcitest::HeardAudio RealServerTest::playThrough() {
    EXPECT_EQ(0u, send("open \"" + (*dir_ / "noise.mp3") + "\" type MPEGVideo alias mp3"));
    const uint32_t length = number("status mp3 length");
    EXPECT_EQ(0u, send("play mp3"));
    watch("play", 2000, true);
    EXPECT_EQ(0u, send("pause mp3"));
    watch("pause", 750, false);
    EXPECT_EQ(0u, send("play mp3"));
    watch("resume", 1000, true);
    EXPECT_EQ(0u, send("play mp3 from 4000"));
    watch("play from", 1000, true);
    // To the end, bounded by the rest of the track and then some.
    for (int i = 0; i < 100 && (send("status mp3 mode"), reply_) != "stopped"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ("stopped", reply_);
    EXPECT_EQ(length, number("status mp3 position"));
    // What the server played last reaches the recording a moment later.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    session_.reset();
    return mcitest::followRecording(recorder_->samples(), *file_);
}

TEST_P(RealServerTest, PlaysOnWithoutGapThroughPauseAndJumpToTheEnd) {
    const mcitest::HeardAudio heard = playThrough();
    for (const std::string& fault : heard.faults)
        ADD_FAILURE() << fault;
    // To the pause; from there on to the jump; from 4 s to the end. Nothing
    // else: a gap, repeat or skip would start another stretch.
    ASSERT_EQ(3u, heard.stretches.size());
    const mcitest::Stretch& first = heard.stretches[0];
    const mcitest::Stretch& second = heard.stretches[1];
    const mcitest::Stretch& third = heard.stretches[2];
    // The exact first frame is checked below.
    EXPECT_LT(first.fileStart, kRate / 10) << "sound from the start";
    EXPECT_NEAR(first.fileEnd(), second.fileStart, kRate / 100.0) << "resume continues";
    EXPECT_NEAR(4050, ms(third.fileStart), 50) << "play from starts where asked";
    EXPECT_NEAR(long(file_->size()), third.fileEnd(), kRate / 50.0) << "the end is played";
}

// The tests that hold on every server the layer may meet.
class AnyServerTest : public RealServerTest {};

// Every position asked for once the sound is under way is what had been
// heard by then, through pause, resume and a jump.
TEST_P(AnyServerTest, ThePositionIsWhatWasHeard) {
    const mcitest::HeardAudio heard = playThrough();
    ASSERT_FALSE(heard.stretches.empty());
    for (const Sample& s : samples_) {
        const long heardMs = ms(heard.filePositionAt(s.received));
        SCOPED_TRACE(std::string(s.phase) + ": position " + std::to_string(s.positionMs) +
                     " ms, heard " + std::to_string(heardMs) + " ms");
        if (s.settled) {
            EXPECT_NEAR(heardMs, long(s.positionMs), 100);
        }
    }
}

// Play sounds at once, however long the track waited for it with its output
// newly set up. The bound is generous for a loaded machine, yet far below the
// wait that a held-back start adds.
TEST_P(RealServerTest, PlaySoundsAtOnceAfterAWait) {
    const struct {
        const char* what;
        std::vector<std::string> before;
    } cases[] = {
        {"after open", {}},
        {"after a speed change", {"set mp3 speed 1500"}},
        {"after play and pause at once", {"play mp3", "pause mp3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0u, send("open \"" + (*dir_ / "noise.mp3") + "\" type MPEGVideo alias mp3"));
        for (const std::string& command : c.before)
            EXPECT_EQ(0u, send(command)) << command;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const size_t from = recorder_->received();
        const Stopwatch sincePlay;
        EXPECT_EQ(0u, send("play mp3"));
        EXPECT_TRUE(recorder_->waitForSound(from, 5000));
        EXPECT_LT(sincePlay.elapsedMs(), 250);
        EXPECT_EQ(0u, send("close mp3"));
        // The end of the sound from the close must not count for the next case.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

// Nothing of a fresh start or of a jump is lost.
TEST_P(RealServerTest, TheFirstFrameIsHeard) {
    const mcitest::HeardAudio heard = playThrough();
    ASSERT_FALSE(heard.stretches.empty());
    EXPECT_LE(heard.stretches[0].fileStart, kRate / 100) << "the first frame is heard";
    EXPECT_NEAR(4000, ms(heard.stretches.back().fileStart), 10) << "from the frame asked for";
}

INSTANTIATE_TEST_SUITE_P(PulseAudio, RealServerTest, ::testing::Values(Kind::PulseAudio));
INSTANTIATE_TEST_SUITE_P(Servers, AnyServerTest,
                         ::testing::Values(Kind::PulseAudio, Kind::PipeWire));

// Off: PipeWire's PulseAudio front (0.3.65) does not play sample for sample
// here, for bare GStreamer as for the layer. A bare playbin to pulsesink
// through the same server loses a few milliseconds in the middle of the sound
// on a loaded machine, and some 40 ms of the place jumped to in about half
// the jumps, as often as the layer does (bench/mci/run_benchmarks.sh BUILD
// pipewire); its first sound comes 110 to 190 ms after Play, where bare
// playbin takes 330.
INSTANTIATE_TEST_SUITE_P(DISABLED_PipeWire, RealServerTest, ::testing::Values(Kind::PipeWire));

} // namespace
