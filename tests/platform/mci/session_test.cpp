// The session against a recording device: aliases, dispatch, replies, errors.
#include "platform/mci/session.h"

#include "platform/mci/command_parser.h"
#include "platform/mci/device.h"
#include "platform/mci/mci_errors.h"
#include "platform/mci/status_items.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps every call it gets in a shared log and answers from plain fields.
class RecordingDevice : public mci::Device {
  public:
    // openError is copied in when the device is made, so a test must set the fixture's openError_
    // before it sends the open. The log has to outlive the device, whose destructor still writes
    // to it.
    RecordingDevice(std::vector<std::string>* log, uint32_t openError)
        : log_(log), openError_(openError) {}
    ~RecordingDevice() override { log_->push_back("destroyed " + path_); }

    uint32_t open(const std::string& path) override {
        path_ = path;
        return record("open " + path, openError_);
    }
    uint32_t play() override {
        mode_ = mci::Mode::kPlaying;
        return record("play");
    }
    uint32_t playFrom(uint32_t ms) override {
        mode_ = mci::Mode::kPlaying;
        return record("play from " + std::to_string(ms));
    }
    uint32_t pause() override {
        mode_ = mci::Mode::kPaused;
        return record("pause");
    }
    uint32_t stop() override {
        mode_ = mci::Mode::kStopped;
        return record("stop");
    }
    // These three getters are not logged, so status commands leave no trace in the log a test
    // compares.
    uint32_t lengthMs() override { return 61000; }
    uint32_t positionMs() override { return 1234; }
    mci::Mode mode() override { return mode_; }
    // Logs the call before judging it, so a refused speed still shows in the log. 4000 is
    // accepted, 4001 is not.
    uint32_t setSpeed(uint32_t permille) override {
        return record("speed " + std::to_string(permille),
                      permille > 4000 ? uint32_t(mci::kErrOutOfRange) : 0u);
    }
    uint32_t setVolume(uint32_t level) override {
        return record("volume " + std::to_string(level),
                      level > 1000 ? uint32_t(mci::kErrOutOfRange) : 0u);
    }
    uint32_t setAudio(bool on) override { return record(on ? "audio on" : "audio off"); }

  private:
    uint32_t record(const std::string& call, uint32_t result = 0) {
        log_->push_back(call);
        return result;
    }
    std::vector<std::string>* log_;
    uint32_t openError_;
    std::string path_;
    mci::Mode mode_ = mci::Mode::kStopped;
};

// Feeds command text to a session whose devices write to one shared log_, so a test can compare
// both replies and device calls. reply_ is one string reused by successive sends, so it must be
// read before the next one.
class SessionTest : public ::testing::Test {
  protected:
    uint32_t send(const std::string& text) { return session_.execute(text, &reply_); }

    // log_ and openError_ stand before session_ because members are destroyed in reverse: a device
    // still open when a test ends can push its "destroyed" entry into log_ while session_ goes
    // away.
    std::vector<std::string> log_;
    uint32_t openError_ = 0;
    mci::Session session_{[this] { return std::make_unique<RecordingDevice>(&log_, openError_); },
                          [](const std::string& element, std::string* path) {
                              // An element with "unmapped" in it counts as a file that cannot be
                              // found. Others get a prefix, which lets the log show that the
                              // device was given the resolved path and not the element.
                              if (element.find("unmapped") != std::string::npos)
                                  return false;
                              *path = "/resolved/" + element;
                              return true;
                          }};
    std::string reply_;
};

TEST_F(SessionTest, PlayerSequenceReachesTheDeviceAndStatusAnswers) {
    ASSERT_EQ(0u, send("open file:///m/a.mp3 type MPEGVideo alias mp3"));
    // Refused by the session itself: the expected log has no entry for either time format command.
    EXPECT_EQ(uint32_t(mci::kErrBadTimeFormat), send("set mp3 time format tmsf"));
    EXPECT_EQ(0u, send("set mp3 time format milliseconds"));
    EXPECT_EQ(0u, send("play mp3"));
    EXPECT_EQ(0u, send("status mp3 length"));
    EXPECT_EQ("61000", reply_);
    EXPECT_EQ(0u, send("setaudio mp3 volume to 498"));
    EXPECT_EQ(0u, send("status mp3 position"));
    EXPECT_EQ("1234", reply_);
    EXPECT_EQ(0u, send("status mp3 mode"));
    EXPECT_EQ("playing", reply_);
    EXPECT_EQ(0u, send("set mp3 speed 500"));
    EXPECT_EQ(0u, send("set mp3 audio all off"));
    EXPECT_EQ(0u, send("play mp3 from 30000"));
    EXPECT_EQ(0u, send("pause mp3"));
    // Resume reaches the device as play(), not playFrom(), which is the second "play" in the
    // expected log.
    EXPECT_EQ(0u, send("resume mp3"));
    EXPECT_EQ(0u, send("stop mp3"));
    // Closing stops the device before it is destroyed, hence two "stop" entries in a row: one for
    // the stop command, one for this.
    EXPECT_EQ(0u, send("close all"));
    const std::vector<std::string> expected = {"open /resolved/file:///m/a.mp3",
                                               "play",
                                               "volume 498",
                                               "speed 500",
                                               "audio off",
                                               "play from 30000",
                                               "pause",
                                               "play",
                                               "stop",
                                               "stop",
                                               "destroyed /resolved/file:///m/a.mp3"};
    EXPECT_EQ(expected, log_);
}

TEST_F(SessionTest, StatusRemembersVolumeAndSpeedThatTheDeviceAccepted) {
    ASSERT_EQ(0u, send("open a.mp3 alias mp3"));
    EXPECT_EQ(0u, send("setaudio mp3 volume to 300"));
    // The device refuses 2000 because it is over 1000, and the next status must still give 300: a
    // value is remembered only after the device took it.
    EXPECT_EQ(uint32_t(mci::kErrOutOfRange), send("setaudio mp3 volume to 2000"));
    EXPECT_EQ(0u, send("status mp3 volume"));
    EXPECT_EQ("300", reply_);
    // 9000 is over the device's 4000, so the speed stays at the 1000 a fresh device reports.
    EXPECT_EQ(uint32_t(mci::kErrOutOfRange), send("set mp3 speed 9000"));
    EXPECT_EQ(0u, send("status mp3 speed"));
    EXPECT_EQ("1000", reply_);
    EXPECT_EQ(uint32_t(mci::kErrMissingParameter), send("status mp3"));
    EXPECT_EQ(uint32_t(mci::kErrMissingParameter), send("status mp3 length position"));
}

// The parser and the session read one table of status items: every item the
// parser takes answers, and the replies of a fresh device stay as they were.
TEST_F(SessionTest, EveryStatusItemTheParserTakesAnswers) {
    // Items outside this map need only answer with some text; those in it must give exactly these
    // values from a device that was opened and not yet told anything.
    const std::map<std::string, std::string> fresh = {
        {"length", "61000"}, {"position", "1234"}, {"mode", "stopped"},
        {"volume", "1000"},  {"speed", "1000"},    {"time format", "milliseconds"},
        {"ready", "true"},
    };
    std::vector<std::string> tabled;
    for (const mci::StatusItem& item : mci::statusItems())
        tabled.emplace_back(item.keyword);
    const std::vector<std::string> parsed = mci::keywordsOf(mci::Verb::kStatus);
    // Compares order as well as content, so the parser must list the keywords in table order.
    EXPECT_EQ(tabled, parsed);

    ASSERT_EQ(0u, send("open a.mp3 alias mp3"));
    size_t known = 0;
    for (const std::string& item : parsed) {
        SCOPED_TRACE(item);
        EXPECT_EQ(0u, send("status mp3 " + item));
        EXPECT_NE("", reply_);
        const auto expected = fresh.find(item);
        if (expected != fresh.end()) {
            EXPECT_EQ(expected->second, reply_);
            ++known;
        }
    }
    EXPECT_EQ(fresh.size(), known) << "an item the player may ask for has gone";
}

TEST_F(SessionTest, AliasesAreKeptApartAndOpenOnAnOpenAliasChangesNothing) {
    ASSERT_EQ(0u, send("open one.mp3 type MPEGVideo alias mp3"));
    const size_t calls = log_.size();
    // Aliases are compared without regard to case: MP3 is the open mp3. The unchanged log size
    // shows that no second device was opened or destroyed.
    EXPECT_EQ(uint32_t(mci::kErrDuplicateAlias), send("open two.mp3 type MPEGVideo alias MP3"));
    EXPECT_EQ(calls, log_.size()) << "a refused open must not touch any device";
    ASSERT_EQ(0u, send("open two.mp3 type MPEGVideo alias other"));
    EXPECT_EQ(0u, send("close other"));
    EXPECT_EQ(uint32_t(mci::kErrInvalidDeviceName), send("play other"));
    EXPECT_EQ(0u, send("play mp3"));
    EXPECT_EQ("play", log_.back());
    // Without an alias the element names the device.
    ASSERT_EQ(0u, send("open three.mp3"));
    EXPECT_EQ(0u, send("status three.mp3 mode"));
    EXPECT_EQ("stopped", reply_);
}

TEST_F(SessionTest, CloseAllClosesEveryDevice) {
    ASSERT_EQ(0u, send("open a.mp3 alias one"));
    ASSERT_EQ(0u, send("open b.mp3 alias two"));
    EXPECT_EQ(0u, send("close all"));
    EXPECT_EQ(2, std::count_if(log_.begin(), log_.end(),
                               [](const std::string& s) { return s.rfind("destroyed", 0) == 0; }));
    EXPECT_EQ(uint32_t(mci::kErrInvalidDeviceName), send("status one mode"));
    EXPECT_EQ(uint32_t(mci::kErrInvalidDeviceName), send("status two mode"));
    EXPECT_EQ(0u, send("close all")) << "nothing open is no error";
}

TEST_F(SessionTest, OpenFailuresLeaveNoDevice) {
    struct Case {
        const char* command;
        uint32_t error;
    };
    // Each row fails for its own reason: the extension, the device type, the resolver's false, the
    // empty element.
    const Case cases[] = {
        {"open a.wav alias mp3", mci::kErrExtensionNotFound},
        {"open a.mp3 type waveaudio alias mp3", mci::kErrInvalidDeviceName},
        {"open unmapped.mp3 alias mp3", mci::kErrFileNotFound},
        {"open \"\" alias mp3", mci::kErrFilenameRequired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(c.error, send(c.command));
        // A failed open must not leave the alias behind: the name is as unknown as before, and the
        // next row can use it again.
        EXPECT_EQ(uint32_t(mci::kErrInvalidDeviceName), send("status mp3 mode"));
    }
    // The factory lambda reads openError_ when it builds a device, so this acts on the next open;
    // here the refusal comes from the device's own open().
    openError_ = mci::kErrInvalidFile;
    EXPECT_EQ(uint32_t(mci::kErrInvalidFile), send("open bad.mp3 alias mp3"));
    EXPECT_EQ(uint32_t(mci::kErrInvalidDeviceName), send("status mp3 mode"));
    openError_ = 0;
    EXPECT_EQ(0u, send("open good.mp3 alias mp3")) << "the alias is still free";
}

} // namespace
