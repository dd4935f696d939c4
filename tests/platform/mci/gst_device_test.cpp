// The layer against real GStreamer playback of real MP3 files (silent sink).
#include "platform/mci/gst_device.h"

#include "platform/files/file_uri.h"
#include "platform/mci/mci.h"
#include "platform/mci/mci_errors.h"
#include "platform/mci/session.h"
#include "tests/platform/mci/audio_fixtures.h"
#include "tests/support/file_text.h"
#include "tests/support/test_env.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The MP3 files are made once and shared by all tests of the suite, while session_ and reply_ are
// new for each test, so an alias left open by one test does not block the next. Tests that add
// files to dir_ must not reuse the three names made here.
class GstDeviceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        ASSERT_FALSE(dir_->path().empty());
        ASSERT_TRUE(mcitest::makeMp3(*dir_ / "three.mp3", 3.0, "-b 128"));
        ASSERT_TRUE(mcitest::makeMp3(*dir_ / "one.mp3", 1.0, "-b 128"));
        // VBR without a Xing header: GStreamer can only guess its length.
        ASSERT_TRUE(mcitest::makeMp3(*dir_ / "vbr.mp3", 1.0, "-V 2 -t"));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    uint32_t send(const std::string& command) { return session_.execute(command, &reply_); }
    // Fails the test on an error but still returns a value, with an empty reply read as 0. A reply
    // that does not start with a number makes stoul throw, which ends the test.
    uint32_t number(const std::string& command) {
        EXPECT_EQ(0u, send(command)) << command;
        return static_cast<uint32_t>(std::stoul(reply_.empty() ? "0" : reply_));
    }
    std::string text(const std::string& command) {
        EXPECT_EQ(0u, send(command)) << command;
        return reply_;
    }
    uint32_t openAs(const std::string& name, const std::string& alias = "mp3") {
        return send("open \"" + (*dir_ / name) + "\" type MPEGVideo alias " + alias);
    }
    // Polls until the device reports stopped, bounded.
    bool waitForEnd(int boundMs) {
        // Counts only the sleeps, not the time the queries take, so the real wait can be somewhat
        // longer than boundMs. A bound of 4000 gives up to 80 polls.
        for (int waited = 0; waited < boundMs; waited += 50) {
            if (text("status mp3 mode") == "stopped")
                return true;
            sleepMs(50);
        }
        return false;
    }

    static TempDir* dir_;
    mci::Session session_{mci::makeGstDevice, mci::resolveElementPath};
    std::string reply_;
};

TempDir* GstDeviceTest::dir_ = nullptr;

TEST_F(GstDeviceTest, OpenKnowsTheLengthAndKeepsMilliseconds) {
    ASSERT_EQ(0u, openAs("three.mp3"));
    EXPECT_EQ("stopped", text("status mp3 mode"));
    EXPECT_EQ(0u, number("status mp3 position"));
    // The device type keeps milliseconds: tmsf is refused and changes nothing.
    EXPECT_EQ(uint32_t(mci::kErrBadTimeFormat), send("set mp3 time format tmsf"));
    ASSERT_EQ(0u, send("play mp3"));
    const double truth = mcitest::decodedSeconds(*dir_ / "three.mp3") * 1000;
    // For the 3 s track the margin is about 60 ms to either side.
    EXPECT_NEAR(truth, number("status mp3 length"), truth * 0.02);
}

TEST_F(GstDeviceTest, PlayAdvancesPauseHoldsAndPlayResumes) {
    ASSERT_EQ(0u, openAs("three.mp3"));
    ASSERT_EQ(0u, send("play mp3"));
    EXPECT_EQ("playing", text("status mp3 mode"));
    sleepMs(1000);
    const uint32_t playing = number("status mp3 position");
    // The wide margin covers the start of playback and a sleep that runs over.
    EXPECT_NEAR(1000, playing, 250);

    ASSERT_EQ(0u, send("pause mp3"));
    const uint32_t paused = number("status mp3 position");
    EXPECT_EQ("paused", text("status mp3 mode"));
    sleepMs(400);
    // Had the track run on during the 400 ms sleep, it would be far outside these 30 ms.
    EXPECT_NEAR(paused, number("status mp3 position"), 30);

    ASSERT_EQ(0u, send("play mp3"));
    sleepMs(500);
    const uint32_t resumed = number("status mp3 position");
    // From a pause near 1000 the position should be near 1500. A restart from the beginning would
    // give about 500 and fail.
    EXPECT_NEAR(paused + 500, resumed, 200) << "play after pause continues from the paused point";
}

TEST_F(GstDeviceTest, PlayFromSeeksWhilePlayingAndFromPause) {
    ASSERT_EQ(0u, openAs("three.mp3"));
    ASSERT_EQ(0u, send("play mp3 from 2000"));
    // Read with no sleep in between, so the seek must already show in the position when play
    // returns.
    EXPECT_NEAR(2000, number("status mp3 position"), 100);
    EXPECT_EQ("playing", text("status mp3 mode"));

    ASSERT_EQ(0u, send("pause mp3"));
    ASSERT_EQ(0u, send("play mp3 from 500"));
    EXPECT_EQ("playing", text("status mp3 mode"));
    sleepMs(300);
    // 500 plus the 300 ms slept. Had the paused position been kept, the value would be above 2000.
    EXPECT_NEAR(800, number("status mp3 position"), 150);

    const uint32_t length = number("status mp3 length");
    // One millisecond past the end is already out of range. The length comes from the device, so
    // the test does not depend on the encoder's exact padding.
    EXPECT_EQ(uint32_t(mci::kErrOutOfRange), send("play mp3 from " + std::to_string(length + 1)));
}

TEST_F(GstDeviceTest, AtTheEndPositionEqualsLength) {
    for (const char* name : {"one.mp3", "vbr.mp3"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(0u, openAs(name));
        ASSERT_EQ(0u, send("play mp3"));
        // Asked while the track plays, and compared below with the position at the end: the length
        // given early must be the one the device keeps to, also for the file whose length
        // GStreamer has to guess.
        const uint32_t length = number("status mp3 length");
        const double truth = mcitest::decodedSeconds(*dir_ / name) * 1000;
        EXPECT_NEAR(truth, length, truth * 0.02);
        ASSERT_TRUE(waitForEnd(4000));
        // Exact equality, unlike the margins elsewhere: once the track has ended, the position is
        // the reported length itself.
        EXPECT_EQ(length, number("status mp3 position"));
        // Played again, the track starts over.
        ASSERT_EQ(0u, send("play mp3"));
        // A device still standing at the end would report about 1000 here.
        EXPECT_LT(number("status mp3 position"), 300u);
        ASSERT_EQ(0u, send("close mp3"));
    }
}

TEST_F(GstDeviceTest, SpeedScalesTheAdvance) {
    // A plain enum, not an enum class, so that std::to_string accepts it in the trace below.
    enum When { WhilePlaying, BeforePlay, WhilePaused };
    struct Case {
        When when;
        uint32_t speed;
        uint32_t advanceIn600ms;
    };
    // The advance is 600 ms times speed / 1000: 1500 gives 900 and 500 gives 300. The margin of
    // 150 keeps both apart from the 600 of normal speed, so a speed that is accepted but not
    // applied fails.
    for (const Case& c : {Case{WhilePlaying, 1500, 900}, Case{WhilePlaying, 500, 300},
                          Case{WhilePlaying, 1000, 600}, Case{BeforePlay, 1500, 900},
                          Case{WhilePaused, 500, 300}}) {
        SCOPED_TRACE(std::to_string(c.when) + " " + std::to_string(c.speed));
        ASSERT_EQ(0u, openAs("three.mp3"));
        // The three cases differ only in the order of commands. WhilePlaying sends play, then
        // speed; BeforePlay sends speed, then play; WhilePaused sends play, pause, speed, play,
        // which shows that resuming keeps the new speed.
        if (c.when != BeforePlay) {
            ASSERT_EQ(0u, send("play mp3"));
        }
        if (c.when == WhilePaused) {
            ASSERT_EQ(0u, send("pause mp3"));
        }
        ASSERT_EQ(0u, send("set mp3 speed " + std::to_string(c.speed)));
        if (c.when != WhilePlaying) {
            ASSERT_EQ(0u, send("play mp3"));
        }
        EXPECT_EQ(c.speed, number("status mp3 speed"));
        const uint32_t before = number("status mp3 position");
        sleepMs(600);
        const uint32_t after = number("status mp3 position");
        // The difference is unsigned: a position that went backwards wraps to a huge number and
        // fails too.
        EXPECT_NEAR(c.advanceIn600ms, after - before, 150);
        // Frees the alias for the next case, which opens the same file under the same name.
        ASSERT_EQ(0u, send("close mp3"));
    }
    ASSERT_EQ(0u, openAs("three.mp3"));
    EXPECT_EQ(uint32_t(mci::kErrOutOfRange), send("set mp3 speed 0"));
}

TEST_F(GstDeviceTest, VolumeAndSoundSwitchKeepPlaying) {
    ASSERT_EQ(0u, openAs("three.mp3"));
    ASSERT_EQ(0u, send("play mp3"));
    EXPECT_EQ(0u, send("setaudio mp3 volume to 498"));
    EXPECT_EQ(498u, number("status mp3 volume"));
    EXPECT_EQ(uint32_t(mci::kErrOutOfRange), send("setaudio mp3 volume to 1001"));
    // The refused 1001 must leave the earlier volume in place.
    EXPECT_EQ(498u, number("status mp3 volume"));
    EXPECT_EQ(0u, send("set mp3 audio all off"));
    const uint32_t before = number("status mp3 position");
    sleepMs(300);
    // Half of the time slept is enough to tell playing from standing still.
    EXPECT_GT(number("status mp3 position"), before + 150) << "muted playback still advances";
    EXPECT_EQ(0u, send("set mp3 audio all on"));
    EXPECT_EQ("playing", text("status mp3 mode"));
}

TEST_F(GstDeviceTest, OpenOnAnOpenAliasFailsWithoutEffectAndCloseAllClosesEvery) {
    ASSERT_EQ(0u, openAs("three.mp3"));
    const uint32_t length = number("status mp3 length");
    ASSERT_EQ(0u, send("play mp3 from 1000"));
    EXPECT_EQ(uint32_t(mci::kErrDuplicateAlias), openAs("one.mp3"));
    // The refused file lasts 1 s and the open one 3 s, so an unchanged length shows that the first
    // device was not replaced.
    EXPECT_EQ(length, number("status mp3 length"));
    EXPECT_EQ("playing", text("status mp3 mode"));

    ASSERT_EQ(0u, openAs("one.mp3", "second"));
    ASSERT_EQ(0u, send("close all"));
    // Both aliases must be unknown now, not merely stopped.
    EXPECT_EQ(uint32_t(mci::kErrInvalidDeviceName), send("status mp3 length"));
    EXPECT_EQ(uint32_t(mci::kErrInvalidDeviceName), send("status second length"));
    EXPECT_EQ(0u, openAs("one.mp3")) << "the alias is free again";
}

TEST_F(GstDeviceTest, PathsWithBlanksQuotesAndNonAsciiOpenInEveryForm) {
    const std::string original = readFile(*dir_ / "one.mp3");
    // odd and plain are the names on disk, with \xC3\xA4 as the UTF-8 bytes of one letter.
    // oddQuoted names the same file as odd, with each quote doubled as a quoted command needs it.
    // plain has no blanks, so it can be sent unquoted, and its inner quotes are then ordinary
    // characters.
    const std::string odd = *dir_ / "a b \"c\" \xC3\xA4\xC3\xA4.mp3";
    const std::string oddQuoted = *dir_ / "a b \"\"c\"\" \xC3\xA4\xC3\xA4.mp3";
    const std::string plain = *dir_ / "\xC3\xA4-\"plain\".mp3";
    writeFile(odd, original);
    writeFile(plain, original);
    const std::string forms[] = {
        "open " + files::fileUriFromPath(odd) + " type MPEGVideo alias mp3",
        "open \"" + oddQuoted + "\" type MPEGVideo alias mp3",
        "open " + plain + " type MPEGVideo alias mp3",
        "open " + plain + " alias mp3",
    };
    for (const std::string& command : forms) {
        SCOPED_TRACE(command);
        ASSERT_EQ(0u, send(command));
        EXPECT_GT(number("status mp3 length"), 900u);
        // All forms use the alias mp3, so it must be free before the next one.
        ASSERT_EQ(0u, send("close mp3"));
    }
}

TEST_F(GstDeviceTest, BadInputGetsAnErrorAndLeavesTheLayerUsable) {
    const std::string mp3 = readFile(*dir_ / "one.mp3");
    writeFile(*dir_ / "empty.mp3", "");
    writeFile(*dir_ / "text.mp3", std::string(4000, 'x'));
    writeFile(*dir_ / "cut.mp3", mp3.substr(0, 300));
    struct Case {
        std::string command;
        uint32_t error;
    };
    // The cases share one session and mostly one alias. If a failed open kept the alias, the next
    // open would report a duplicate instead of the error listed. A folder counts as a file not
    // found, while a file that exists but holds no audio is invalid.
    const Case cases[] = {
        {"open \"" + (*dir_ / "missing.mp3") + "\" type MPEGVideo alias mp3",
         mci::kErrFileNotFound},
        {"open \"" + (*dir_ / "empty.mp3") + "\" type MPEGVideo alias mp3", mci::kErrInvalidFile},
        {"open \"" + (*dir_ / "text.mp3") + "\" type MPEGVideo alias mp3", mci::kErrInvalidFile},
        {"open \"" + dir_->path() + "\" type MPEGVideo alias mp3", mci::kErrFileNotFound},
        {"open \"\" type MPEGVideo alias mp3", mci::kErrFilenameRequired},
        {"frobnicate mp3", mci::kErrUnrecognizedCommand},
        {"play nothere", mci::kErrInvalidDeviceName},
        {"status nothere position", mci::kErrInvalidDeviceName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(c.error, send(c.command));
    }
    // A truncated MP3 is either refused or opens with a length it can keep.
    if (openAs("cut.mp3") == 0) {
        ASSERT_EQ(0u, send("play mp3"));
        EXPECT_TRUE(waitForEnd(3000));
        // Whatever length the cut file claimed on opening, the end must land exactly on it.
        EXPECT_EQ(number("status mp3 length"), number("status mp3 position"));
        ASSERT_EQ(0u, send("close mp3"));
    }
    // The same session and alias must still work after all the failures.
    ASSERT_EQ(0u, openAs("one.mp3"));
    EXPECT_EQ(0u, send("play mp3"));
}

// An output that fails after a fraction of a second of sound: GStreamer posts
// an error while the track plays. (Its MP3 decoder plays on through damaged
// frames and header changes without one, so no file of ours breaks off.)
GstElement* makeFailingSink() {
    // Writing to /dev/full fails as if the disk were full. With full buffering nothing is written
    // until 150000 bytes have gathered, and with sync on they gather at playing speed. At 44100 Hz
    // in 16-bit stereo, 176400 bytes a second, that takes about 0.85 s.
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    if (!sink)
        return nullptr;
    g_object_set(sink, "location", "/dev/full", "sync", TRUE, nullptr);
    g_object_set(sink, "buffer-mode", 0 /* full */, "buffer-size", 150000u, nullptr);
    // Turns the floating reference into a real one, which passes to the caller.
    gst_object_ref_sink(sink);
    return sink;
}

// A track that breaks off has ended, at its length, long before it would have
// played out: the player moves on.
TEST_F(GstDeviceTest, ATrackThatBreaksOffWhilePlayingHasEnded) {
    // Tracing makes the layer report the GStreamer error on stderr, where the test looks for it;
    // capturing has to start before the track is opened and played.
    EnvVar traced("TUNAVO_TRACE", "1");
    mci::Session session([] { return mci::makeGstDeviceWithSink(makeFailingSink); },
                         mci::resolveElementPath);
    std::string reply;
    testing::internal::CaptureStderr();
    ASSERT_EQ(0u, session.execute("open \"" + (*dir_ / "three.mp3") + "\" alias mp3", &reply));
    ASSERT_EQ(0u, session.execute("play mp3", &reply));
    ASSERT_EQ(0u, session.execute("status mp3 mode", &reply));
    // The error must come after this point, so that the test covers a break during playback and
    // not a failed start.
    EXPECT_EQ("playing", reply);
    bool ended = false;
    // The bound of 2500 ms lies below the 3 s of the track, so reaching the normal end cannot pass
    // for the break.
    for (int waited = 0; waited < 2500 && !ended; waited += 50) {
        sleepMs(50);
        ASSERT_EQ(0u, session.execute("status mp3 mode", &reply));
        ended = reply == "stopped";
    }
    const std::string trace = testing::internal::GetCapturedStderr();
    // Without this check, a track that stopped for some other reason would pass as well.
    ASSERT_NE(trace.find("gstreamer error"), std::string::npos) << "no error while playing";
    EXPECT_TRUE(ended) << "still " << reply;
    ASSERT_EQ(0u, session.execute("status mp3 length", &reply));
    const std::string length = reply;
    ASSERT_EQ(0u, session.execute("status mp3 position", &reply));
    // Both replies are compared as text, so the position must equal the length to the millisecond.
    EXPECT_EQ(length, reply);
}

// The process-wide entry point, with the reply buffers callers hand it.
TEST_F(GstDeviceTest, EntryPointWritesIntoTheCallersBufferOnly) {
    const std::string open = "open \"" + (*dir_ / "one.mp3") + "\" type MPEGVideo alias buf";
    // With size 0 not even a terminator may be written, so the character '0' has to survive. The
    // open itself still succeeds.
    char zero[1] = {'0'};
    ASSERT_EQ(0u, mci::mciSendStringA(open.c_str(), zero, 0, nullptr));
    EXPECT_EQ('0', zero[0]);

    char reply[30];
    std::memset(reply, '#', sizeof reply);
    // A query, unlike the open above, has a reply to deliver, so size 0 is an overflow; the marks
    // show that the buffer was left alone.
    EXPECT_EQ(uint32_t(mci::kErrParamOverflow),
              mci::mciSendStringA("status buf length", reply, 0, nullptr));
    EXPECT_EQ('#', reply[0]);
    EXPECT_EQ(uint32_t(mci::kErrParamOverflow),
              mci::mciSendStringA("status buf length", reply, 1, nullptr));
    // Size 1 has room for the terminator alone.
    EXPECT_EQ('\0', reply[0]);
    EXPECT_EQ('#', reply[1]);
    EXPECT_EQ(uint32_t(mci::kErrParamOverflow),
              mci::mciSendStringA("status buf mode", reply, 4, nullptr));
    // Size 4 cuts "stopped" to three characters plus the terminator, and the mark at index 4 shows
    // that nothing was written past the size given.
    EXPECT_STREQ("sto", reply);
    EXPECT_EQ('#', reply[4]);
    ASSERT_EQ(0u, mci::mciSendStringA("status buf length", reply, sizeof reply, nullptr));
    EXPECT_GT(std::atoi(reply), 900);
    const std::string length = reply;
    // This also ends the device opened as buf, which session_ does not own and would not close
    // with the fixture. A null buffer of size 0 is accepted here.
    EXPECT_EQ(0u, mci::mciSendStringA("close all", nullptr, 0, nullptr));
    // A failed query keeps what the buffer held.
    EXPECT_EQ(uint32_t(mci::kErrInvalidDeviceName),
              mci::mciSendStringA("status buf length", reply, sizeof reply, nullptr));
    EXPECT_EQ(length, reply);
    // A command that does not even parse leaves the buffer alone as well.
    EXPECT_NE(0u, mci::mciSendStringA("status", reply, sizeof reply, nullptr));
    EXPECT_EQ(length, reply);
}

} // namespace
