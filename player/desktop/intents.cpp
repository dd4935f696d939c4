#include "player/desktop/intents.h"

#include "player/main/logic/main_view.h"
#include "player/main/logic/player.h"
#include "player/main/logic/playlist.h"
#include "player/main/logic/text.h"
#include "player/main/logic/volume.h"

#include <algorithm>
#include <cmath>

namespace tunavo {

namespace {

constexpr uint32_t kReplyLength = 30; // as MciReply

struct Speed {
    double rate;
    int button;
    const char* caption;
};
constexpr Speed kSpeeds[] = {
    {0.5, kSlowPlay, "Slow play"},
    {1.0, kNormalPlay, "Normal play"},
    {1.5, kFastPlay, "Fast play"},
};

} // namespace

PlayerIntents::PlayerIntents(Player& player, MainView& view, PlaylistRows& rows)
    : player_(player), view_(view), rows_(rows) {}

void PlayerIntents::Click(int button) {
    player_.Commands().imgControl_Click(button);
}

void PlayerIntents::PlayPause() {
    Click(player_.State().Vars.IsPlaying() ? kPause : kPlay);
}

void PlayerIntents::Play() {
    if (!player_.State().Vars.IsPlaying())
        Click(kPlay);
}

void PlayerIntents::Pause() {
    if (player_.State().Vars.IsPlaying())
        Click(kPause);
}

void PlayerIntents::PlayRow(int row) {
    if (row < 1 || row > rows_.RowCount())
        return;
    rows_.SelectRow(row);
    player_.Commands().lstFiles_DblClick();
}

void PlayerIntents::PlayCurrentRow() {
    player_.Commands().lstFiles_DblClick();
}

bool PlayerIntents::SeekTo(int64_t positionMs) {
    // Seeking a paused track would set it sounding while the player says it
    // is paused; the bar may do that, the desktop does not.
    if (!player_.State().Vars.IsPlaying())
        return false;
    player_.Timer().SeekTo(std::clamp<int64_t>(positionMs, 0, LengthMs()));
    return true;
}

bool PlayerIntents::SeekBy(int64_t offsetMs) {
    return player_.State().Vars.IsPlaying() && SeekTo(PositionMs() + offsetMs);
}

void PlayerIntents::SetVolume(double fraction) {
    const double wanted = std::clamp(fraction, 0.0, 1.0) * 1000;
    const int steps = static_cast<int>(std::lround((wanted - kStartVolume) / kVolumeStep));
    const int target = std::clamp(kStartVolume + steps * kVolumeStep,
                                  kStartVolume - 2 * kVolumeStep, kStartVolume + 3 * kVolumeStep);
    // Each click moves one step; a click that moves nothing ends the walk.
    for (int16_t level = player_.State().Vars.VolumeLevel(); level != target;) {
        Click(level < target ? kIncreaseVolume : kDecreaseVolume);
        const int16_t now = player_.State().Vars.VolumeLevel();
        if (now == level)
            break;
        level = now;
    }
}

void PlayerIntents::SetRate(double rate) {
    if (!(rate > 0)) {
        Pause();
        return;
    }
    const Speed* nearest = &kSpeeds[0];
    for (const Speed& s : kSpeeds)
        if (std::abs(s.rate - rate) < std::abs(nearest->rate - rate))
            nearest = &s;
    if (nearest->rate != Rate())
        Click(nearest->button);
}

void PlayerIntents::SetRandom(bool on) {
    if (Random() != on)
        Click(kRandomSelect);
}

PlaybackStatus PlayerIntents::Status() const {
    if (player_.State().Vars.IsPlaying())
        return PlaybackStatus::Playing;
    return player_.Commands().DeviceOpen() ? PlaybackStatus::Paused : PlaybackStatus::Stopped;
}

int64_t PlayerIntents::PositionMs() const {
    if (!player_.Commands().DeviceOpen() || !player_.Send())
        return 0;
    // A buffer of its own: MciReply belongs to the timer and Play.
    char reply[kReplyLength] = {};
    player_.Send()("status mp3 position", reply, kReplyLength);
    return static_cast<int64_t>(ReadNumber(TrimAtNull(std::string(reply, kReplyLength))));
}

int64_t PlayerIntents::LengthMs() const {
    return static_cast<int64_t>(ReadNumber(view_.Caption(Label::LengthA)));
}

double PlayerIntents::Volume() const {
    return player_.State().Vars.VolumeLevel() / 1000.0;
}

double PlayerIntents::Rate() const {
    const std::string mode = view_.Caption(Label::PlayMode1);
    for (const Speed& s : kSpeeds)
        if (mode == s.caption)
            return s.rate;
    return 1.0;
}

bool PlayerIntents::Random() const {
    return player_.State().Vars.IsRandom() != 0;
}

bool PlayerIntents::HasRows() const {
    return rows_.RowCount() > 0;
}

bool PlayerIntents::CanGoNext() const {
    return rows_.RowCount() >= 1 && rows_.CurrentIndex() < rows_.RowCount();
}

bool PlayerIntents::CanGoPrevious() const {
    return rows_.RowCount() > 1 && rows_.CurrentIndex() > 1;
}

TrackInfo PlayerIntents::Track() const {
    TrackInfo track;
    const bool open = player_.Commands().DeviceOpen();
    track.row = open ? player_.Commands().OpenRow() : rows_.CurrentIndex();
    if (track.row > rows_.RowCount())
        track.row = 0; // the rows are going while the transport still names one
    if (track.row > 0) {
        track.folder = rows_.RowText(track.row);
        track.fileName = rows_.SubItemText(track.row, kFileName);
    }
    if (open)
        track.lengthMs = LengthMs();
    return track;
}

} // namespace tunavo
