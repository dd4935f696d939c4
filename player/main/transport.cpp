/*
 * Turns a button index into command strings for the device alias mp3 and brings captions, timer,
 * lights and shared state in line. A track change selects a row, then goes through
 * imgControl_Click again for Stop and Play, so one press can nest others. deviceOpen_ and openRow_
 * record which row the device holds: Pause leaves them alone, so Play resumes, while Stop clears
 * them, so Play opens afresh. Speed is kept in the play-mode caption and mute in a flag, and both
 * outlast Stop.
 */
#include "player/main/transport.h"

#include "platform/trace.h"
#include "player/main/main_view.h"
#include "player/main/playlist.h"
#include "player/main/text.h"
#include "player/main/volume.h"

#include <vector>

namespace tunavo {

namespace {

constexpr uint32_t kShortPathLength = 260;

} // namespace

// Counts nested imgControl_Click calls so that OnDispatched runs once, when the outermost one
// ends. For Next the depth goes 1, 2 (Stop), 1, 2 (Play), 1, 0, and only the final 0 triggers the
// call.
class Transport::DispatchScope {
  public:
    explicit DispatchScope(Transport& t) : t_(t) { ++t_.dispatchDepth_; }
    ~DispatchScope() {
        if (--t_.dispatchDepth_ == 0 && t_.OnDispatched)
            t_.OnDispatched();
    }
    // A copy would count down a second time for a single count up.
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
    switch (index) {
    case kPrevious:
        Previous();
        break;
    case kPlay:
        Play();
        break;
    case kPause:
        Pause();
        break;
    case kStop:
        Stop();
        break;
    case kNext:
        Next();
        break;
    case kOpen:
        Open();
        break;
    case kSlowPlay:
        SetSpeed("500", "Slow play");
        break;
    case kFastPlay:
        SetSpeed("1500", "Fast play");
        break;
    case kNormalPlay:
        SetSpeed("1000", "Normal play");
        break;
    case kMute:
        Mute();
        break;
    case kRandomSelect:
        RandomSelect();
        break;
    case kIncreaseVolume:
        StepVolume(state_.Vars, view_, send_, "Increase");
        break;
    case kDecreaseVolume:
        StepVolume(state_.Vars, view_, send_, "Decrease");
        break;
    case kClearPlaylist:
        ClearPlaylist();
        break;
    default:
        break; // the two pictures by the position bar
    }
}

// Stop comes first so that the row starts from its beginning; Play alone would resume it if it
// were the paused track.
void Transport::lstFiles_DblClick() {
    imgControl_Click(kStop);
    imgControl_Click(kPlay);
}

void Transport::Form_QueryUnload() {
    if (state_.Vars.IsPlaying())
        imgControl_Click(kStop);
}

void Transport::Play() {
    if (rows_.RowCount() == 0)
        return;
    const int i = rows_.CurrentIndex();
    if (deviceOpen_ && i != openRow_) {
        // The open track is another row: start the current one instead of
        // resuming a track the labels would not name.
        imgControl_Click(kStop);
    }
    // Read only after the possible Stop above, which clears deviceOpen_; read earlier, a change of
    // row would pass for a resume and skip ReapplyDeviceSettings.
    const bool resuming = deviceOpen_;

    view_.SetHourglass(true);
    view_.ClearProgressBar();

    const std::string fullPath = FullPath(rows_, i);
    std::vector<char> buffer(kShortPathLength, '\0');
    if (shortPath_)
        shortPath_(fullPath.c_str(), buffer.data(), kShortPathLength);
    const std::string shortPath = TrimAtNull(std::string(buffer.data(), buffer.size()));
    TRACE("player", "play row %d of %d%s: %s", i, rows_.RowCount(), resuming ? " (resume)" : "",
          shortPath.c_str());

    SendCommand(send_, "open " + shortPath + " type MPEGVideo alias mp3");
    SendCommand(send_, "set mp3 time format tmsf");
    SendCommand(send_, "play mp3");
    // The length is asked for after the time format is set, so the reply is in that format. It
    // stays in state_.Reply until it is read for the caption and TrackLength below.
    state_.Reply.Query(send_, "status mp3 length");
    // The stored level can change while no device is open, so it is sent on each Play.
    SendCommand(send_, "setaudio mp3 volume to " + DecimalText(state_.Vars.VolumeLevel()));
    // SetSpeed and Mute send their changes straight to an open device, so a resumed one needs no
    // reminder.
    if (!resuming)
        ReapplyDeviceSettings();

    const std::string length = state_.Reply.Text();
    view_.SetCaption(Label::LengthA, length);
    state_.Vars.setTrackLength(RoundToInt32(ReadNumber(length)));

    view_.SetCaption(Label::ArtistA, "(" + rows_.SubItemText(i, kOrdinal).substr(0, 2) + ") " +
                                         rows_.SubItemText(i, kFileName));
    rows_.SetSubItemText(i, kPlayedMark, "P");

    // These two are set together: the next Play compares openRow_ with the current row to choose
    // between resuming and stopping first.
    deviceOpen_ = true;
    openRow_ = i;
    state_.Vars.setIsPlaying(true);
    view_.SetTimer1(true);
    view_.SetHourglass(false);
}

void Transport::ReapplyDeviceSettings() {
    // A freshly opened device plays at normal speed with sound; bring it in line
    // with what the play-mode caption and the Mute flag say.
    const std::string mode = view_.Caption(Label::PlayMode1);
    // The texts must equal the captions that imgControl_Click passes to SetSpeed. Any other
    // caption, "Normal play" included, sends nothing.
    if (mode == "Slow play")
        SendCommand(send_, "set mp3 speed 500");
    else if (mode == "Fast play")
        SendCommand(send_, "set mp3 speed 1500");
    if (state_.Vars.IsMuted())
        SendCommand(send_, "set mp3 audio all off");
}

void Transport::Pause() {
    if (rows_.RowCount() == 0)
        return;
    SendCommand(send_, "pause mp3");
    view_.SetTimer1(false);
    state_.Vars.setIsPlaying(false);
}

void Transport::Stop() {
    view_.SetTimer1(false);
    SendCommand(send_, "stop mp3");
    SendCommand(send_, "close all");
    // The play-mode caption is spared because ReapplyDeviceSettings reads the chosen speed from it
    // at the next Play.
    for (Label label : kAllLabels)
        if (label != Label::PlayMode1)
            view_.SetCaption(label, startCaption(label));
    view_.ClearProgressBar();
    state_.Vars.setIsPlaying(false);
    deviceOpen_ = false;
    openRow_ = 0;
}

void Transport::Previous() {
    const int i = rows_.CurrentIndex();
    if (rows_.RowCount() > 1 && i > 1) {
        // The row is selected before Play runs, since Play takes its track from CurrentIndex.
        rows_.SelectRow(i - 1);
        imgControl_Click(kStop);
        imgControl_Click(kPlay);
    }
}

void Transport::Next() {
    const int i = rows_.CurrentIndex();
    // There is no wrap-around: with three rows, Next on row 3 does nothing and the track plays on.
    if (rows_.RowCount() >= 1 && i < rows_.RowCount()) {
        rows_.SelectRow(i + 1);
        imgControl_Click(kStop);
        imgControl_Click(kPlay);
    }
}

void Transport::Open() {
    view_.SetHourglass(true);
    view_.ShowBrowser();
    view_.SetHourglass(false);
}

void Transport::SetSpeed(const char* speed, const char* caption) {
    SendCommand(send_, std::string("set mp3 speed ") + speed);
    view_.SetCaption(Label::PlayMode1, caption);
}

void Transport::Mute() {
    // Mute can change only during play; when paused or stopped the flag keeps its value, and
    // ReapplyDeviceSettings applies it to the next device opened.
    if (!state_.Vars.IsPlaying())
        return;
    if (!state_.Vars.IsMuted()) {
        SendCommand(send_, "set mp3 audio all off");
        state_.Vars.setIsMuted(true);
        view_.SetCommandLight(6, kRed);
    } else {
        SendCommand(send_, "set mp3 audio all on");
        state_.Vars.setIsMuted(false);
    }
}

void Transport::RandomSelect() {
    if (state_.Vars.IsRandom()) {
        state_.Vars.setIsRandom(false);
        view_.SetCommandLight(7, kYellow);
    } else {
        state_.Vars.setIsRandom(true);
        view_.SetCommandLight(7, kRed);
    }
}

void Transport::ClearPlaylist() {
    // The device is not stopped here. With openRow_ at 0 and deviceOpen_ unchanged, a later Play
    // on a row numbered from 1 sees a mismatch and stops the old track first.
    rows_.RemoveAllRows();
    openRow_ = 0; // the open track, if any, is no longer a row
}

} // namespace tunavo
