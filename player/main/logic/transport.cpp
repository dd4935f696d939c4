/*
 * Turns button clicks into MCI commands for the device alias mp3 and keeps the captions, flags and
 * playlist marks in step with them. Every click enters through imgControl_Click, and compound
 * commands call it again for their Stop and Play steps. deviceOpen_ and openRow_ carry the link
 * between Play and Stop: they decide whether Play resumes the open track or starts another. Speed
 * and mute outlive a closed device, the speed in a caption and mute in a flag, and Play applies
 * both again after opening.
 */
#include "player/main/logic/transport.h"

#include "platform/trace.h"
#include "player/main/logic/main_view.h"
#include "player/main/logic/playlist.h"
#include "player/main/logic/speeds.h"
#include "player/main/logic/text.h"
#include "player/main/logic/volume.h"

#include <vector>

namespace tunavo {

namespace {

constexpr uint32_t kShortPathLength = 260;

void sendSpeed(const mci::SendFn& send, const Speed& speed) {
    sendCommand(send, "set mp3 speed " + decimalText(speed.perMille));
}

} // namespace

// Counts nested clicks so that onDispatched runs once, when the outermost ends. Next raises the
// depth to 1, its Stop and Play each go to 2 and back, and only the final drop to 0 calls the
// watcher. Being a destructor, it also covers the early return for speeds.
class Transport::DispatchScope {
  public:
    explicit DispatchScope(Transport& t) : t_(t) { ++t_.dispatchDepth_; }
    ~DispatchScope() {
        if (--t_.dispatchDepth_ == 0 && t_.onDispatched)
            t_.onDispatched();
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

  private:
    Transport& t_;
};

Transport::Transport(PlayerState& state, MainView& view, PlaylistRows& rows,
                     const mci::SendFn& send, const ShortPathFn& shortPath)
    : state_(state), view_(view), rows_(rows), send_(send), shortPath_(shortPath) {}

void Transport::imgControl_Click(int index) {
    TRACE("player", "button %d", index);
    const DispatchScope scope(*this);
    // Speed buttons are found in the kSpeeds table, so the switch below has no cases for them.
    if (const Speed* speed = speedOfButton(index)) {
        setSpeed(*speed);
        return;
    }
    switch (index) {
    case button::kPrevious:
        Previous();
        break;
    case button::kPlay:
        Play();
        break;
    case button::kPause:
        Pause();
        break;
    case button::kStop:
        Stop();
        break;
    case button::kNext:
        Next();
        break;
    case button::kOpen:
        Open();
        break;
    case button::kMute:
        Mute();
        break;
    case button::kRandomSelect:
        randomSelect();
        break;
    case button::kIncreaseVolume:
        StepVolume(state_.vars, view_, send_, "Increase");
        break;
    case button::kDecreaseVolume:
        StepVolume(state_.vars, view_, send_, "Decrease");
        break;
    case button::kClearPlaylist:
        clearPlaylist();
        break;
    default:
        break; // the two pictures by the position bar
    }
}

void Transport::lstFiles_DblClick() {
    // Stopping first makes a double-click on the open row start it from the beginning; Play alone
    // would resume it.
    imgControl_Click(button::kStop);
    imgControl_Click(button::kPlay);
}

void Transport::Form_QueryUnload() {
    if (state_.vars.IsPlaying())
        imgControl_Click(button::kStop);
}

void Transport::Play() {
    if (rows_.rowCount() == 0)
        return;
    const int i = rows_.currentIndex();
    if (deviceOpen_ && i != openRow_) {
        // The open track is another row: start the current one instead of
        // resuming a track the labels would not name.
        imgControl_Click(button::kStop);
    }
    // Must be read after the Stop above, which clears deviceOpen_; a changed row therefore counts
    // as a fresh start.
    const bool resuming = deviceOpen_;

    view_.setHourglass(true);
    view_.clearProgressBar();

    const std::string longPath = fullPath(rows_, i);
    // Filled with NULs, so if nothing is written TrimAtNull finds one at once and returns an empty
    // path.
    std::vector<char> buffer(kShortPathLength, '\0');
    if (shortPath_)
        shortPath_(longPath.c_str(), buffer.data(), kShortPathLength);
    const std::string shortPath = TrimAtNull(std::string(buffer.data(), buffer.size()));
    TRACE("player", "play row %d of %d%s: %s", i, rows_.rowCount(), resuming ? " (resume)" : "",
          shortPath.c_str());

    sendCommand(send_, "open " + shortPath + " type MPEGVideo alias mp3");
    sendCommand(send_, "set mp3 time format tmsf");
    sendCommand(send_, "play mp3");
    // The reply can wait in state_.Reply until it is read below, because sendCommand passes a
    // buffer of its own.
    state_.Reply.Query(send_, "status mp3 length");
    sendCommand(send_, "setaudio mp3 volume to " + decimalText(state_.vars.VolumeLevel()));
    // A resumed device was not closed in between, so only a newly opened one needs its speed and
    // mute set.
    if (!resuming)
        reapplyDeviceSettings();

    const std::string length = state_.Reply.Text();
    view_.setCaption(Label::LengthA, length);
    state_.vars.setTrackLength(roundToInt32(readNumber(length)));

    // Drops the ordinal's point: "07." and "song.mp3" show as "(07) song.mp3".
    view_.setCaption(Label::ArtistA, "(" + rows_.subItemText(i, sub_item::kOrdinal).substr(0, 2) +
                                         ") " + rows_.subItemText(i, sub_item::kFileName));
    // The mark keeps PickRandomRow from choosing this row again.
    rows_.setSubItemText(i, sub_item::kPlayedMark, "P");

    deviceOpen_ = true;
    openRow_ = i;
    state_.vars.setIsPlaying(true);
    view_.setTimer1(true);
    view_.setHourglass(false);
}

void Transport::reapplyDeviceSettings() {
    // A freshly opened device plays at its opened rate with sound; bring it in
    // line with the speed the play-mode caption names and the Mute flag.
    const Speed* speed = speedOfCaption(view_.Caption(Label::PlayMode1));
    if (speed && speed->perMille != kOpenedDeviceRate)
        sendSpeed(send_, *speed);
    if (state_.vars.IsMuted())
        sendCommand(send_, "set mp3 audio all off");
}

void Transport::Pause() {
    if (rows_.rowCount() == 0)
        return;
    sendCommand(send_, "pause mp3");
    // The tick also counts the elapsed time, so it has to rest while paused. deviceOpen_ stays
    // true, which lets Play resume.
    view_.setTimer1(false);
    state_.vars.setIsPlaying(false);
}

// Runs without checking for an open device, so callers may use it before any Play. The mute flag
// and volume level are left alone for the next track.
void Transport::Stop() {
    view_.setTimer1(false);
    sendCommand(send_, "stop mp3");
    sendCommand(send_, "close all");
    for (Label label : kAllLabels)
        if (label != Label::PlayMode1)
            view_.setCaption(label, startCaption(label));
    view_.clearProgressBar();
    state_.vars.setIsPlaying(false);
    deviceOpen_ = false;
    openRow_ = 0;
}

void Transport::Previous() {
    const int i = rows_.currentIndex();
    if (rows_.rowCount() > 1 && i > 1) {
        // Select before Play, which takes the current row. On the first row nothing happens, and
        // the open track goes on.
        rows_.selectRow(i - 1);
        imgControl_Click(button::kStop);
        imgControl_Click(button::kPlay);
    }
}

void Transport::Next() {
    const int i = rows_.currentIndex();
    if (rows_.rowCount() >= 1 && i < rows_.rowCount()) {
        // There is no wrap-around: on the last row the click has no effect.
        rows_.selectRow(i + 1);
        imgControl_Click(button::kStop);
        imgControl_Click(button::kPlay);
    }
}

void Transport::Open() {
    view_.setHourglass(true);
    // Blocks until the browser closes, so the hourglass stays on for that whole time.
    view_.showBrowser();
    view_.setHourglass(false);
}

void Transport::setSpeed(const Speed& speed) {
    sendSpeed(send_, speed);
    // Stored even when no track is open; the next Play finds the speed through this caption.
    view_.setCaption(Label::PlayMode1, speed.caption);
}

void Transport::Mute() {
    // Pause and Stop clear IsPlaying, so mute can be switched only during playback. The flag
    // itself survives them.
    if (!state_.vars.IsPlaying())
        return;
    if (!state_.vars.IsMuted()) {
        sendCommand(send_, "set mp3 audio all off");
        state_.vars.setIsMuted(true);
        view_.setCommandLight(6, kRed);
    } else {
        sendCommand(send_, "set mp3 audio all on");
        state_.vars.setIsMuted(false);
    }
}

// Changes only the flag and the light; the playing track is untouched, and the timer reads the
// flag when a track ends.
void Transport::randomSelect() {
    if (state_.vars.IsRandom()) {
        state_.vars.setIsRandom(false);
        view_.setCommandLight(7, kYellow);
    } else {
        state_.vars.setIsRandom(true);
        view_.setCommandLight(7, kRed);
    }
}

void Transport::clearPlaylist() {
    rows_.removeAllRows();
    // A device that is open stays open. Rows count from 1, so no current row equals 0 and the next
    // Play with rows stops the old track first.
    openRow_ = 0; // the open track, if any, is no longer a row
}

} // namespace tunavo
