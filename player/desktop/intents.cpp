/*
 * Translates desktop requests into the player's own actions and reads its state back. Most
 * commands end in Click; starting a row uses the playlist's double-click, and seeking goes to the
 * timer. Play, Pause and setRandom look at the state first, so a repeated request sends no second
 * click. The getters draw on the player's variables, the view's captions, the playlist and, for
 * the position, the device.
 */
#include "player/desktop/intents.h"

#include "player/main/logic/main_view.h"
#include "player/main/logic/player.h"
#include "player/main/logic/playlist.h"
#include "player/main/logic/speeds.h"
#include "player/main/logic/text.h"
#include "player/main/logic/volume.h"

#include <algorithm>
#include <cmath>

namespace tunavo {

namespace {

constexpr uint32_t kReplyLength = 30; // as MciReply

} // namespace

PlayerIntents::PlayerIntents(Player& player, MainView& view, PlaylistRows& rows)
    : player_(player), view_(view), rows_(rows) {}

void PlayerIntents::Click(int button) {
    player_.Commands().imgControl_Click(button);
}

void PlayerIntents::playPause() {
    Click(player_.State().vars.IsPlaying() ? button::kPause : button::kPlay);
}

void PlayerIntents::Play() {
    if (!player_.State().vars.IsPlaying())
        Click(button::kPlay);
}

void PlayerIntents::Pause() {
    if (player_.State().vars.IsPlaying())
        Click(button::kPause);
}

void PlayerIntents::playRow(int row) {
    // Rows count from 1, so 0 is refused along with anything past the end.
    if (row < 1 || row > rows_.rowCount())
        return;
    // Selected first, because the double-click acts on the current row.
    rows_.selectRow(row);
    player_.Commands().lstFiles_DblClick();
}

void PlayerIntents::playCurrentRow() {
    player_.Commands().lstFiles_DblClick();
}

bool PlayerIntents::seekTo(int64_t positionMs) {
    // Seeking a paused track would set it sounding while the player says it
    // is paused; the bar may do that, the desktop does not.
    if (!player_.State().vars.IsPlaying())
        return false;
    // With a length of 180000, a request for 200000 is sent as 180000.
    player_.Timer().seekTo(std::clamp<int64_t>(positionMs, 0, lengthMs()));
    return true;
}

bool PlayerIntents::seekBy(int64_t offsetMs) {
    // Testing for play first spares the device a position query. At 3000, an offset of -5000 asks
    // for -2000, which seekTo raises to 0.
    return player_.State().vars.IsPlaying() && seekTo(positionMs() + offsetMs);
}

void PlayerIntents::setVolume(double fraction) {
    const double wanted = std::clamp(fraction, 0.0, 1.0) * 1000;
    // Counts whole steps from the start volume: a wish 1.4 steps above it rounds to 1, and one 4
    // steps above is then held at 3, the highest level the walk aims for.
    const int steps = static_cast<int>(std::lround((wanted - kStartVolume) / kVolumeStep));
    const int target = std::clamp(kStartVolume + steps * kVolumeStep,
                                  kStartVolume - 2 * kVolumeStep, kStartVolume + 3 * kVolumeStep);
    // Each click moves one step; a click that moves nothing ends the walk.
    for (int16_t level = player_.State().vars.VolumeLevel(); level != target;) {
        Click(level < target ? button::kIncreaseVolume : button::kDecreaseVolume);
        const int16_t now = player_.State().vars.VolumeLevel();
        if (now == level)
            break;
        level = now;
    }
}

void PlayerIntents::setRate(double wanted) {
    // Written as a negation so that NaN pauses too; it would fail every comparison in the search
    // below.
    if (!(wanted > 0)) {
        Pause();
        return;
    }
    const Speed* nearest = &kSpeeds[0];
    // The comparison is strict, so of two equally near speeds the earlier in kSpeeds wins.
    for (const Speed& s : kSpeeds)
        if (std::abs(s.rate() - wanted) < std::abs(nearest->rate() - wanted))
            nearest = &s;
    // Exact comparison works here: when the caption names a speed, both values come from
    // Speed::rate().
    if (nearest->rate() != rate())
        Click(nearest->button);
}

void PlayerIntents::setRandom(bool on) {
    if (Random() != on)
        Click(button::kRandomSelect);
}

PlaybackStatus PlayerIntents::status() const {
    if (player_.State().vars.IsPlaying())
        return PlaybackStatus::kPlaying;
    // An open device is what tells paused from stopped.
    return player_.Commands().deviceOpen() ? PlaybackStatus::kPaused : PlaybackStatus::kStopped;
}

int64_t PlayerIntents::positionMs() const {
    if (!player_.Commands().deviceOpen() || !player_.Send())
        return 0;
    // A buffer of its own: MciReply belongs to the timer and Play.
    char reply[kReplyLength] = {};
    player_.Send()("status mp3 position", reply, kReplyLength);
    return static_cast<int64_t>(readNumber(TrimAtNull(std::string(reply, kReplyLength))));
}

int64_t PlayerIntents::lengthMs() const {
    // Read from the label, not the device, so seekTo's upper limit is whatever the label shows.
    return static_cast<int64_t>(readNumber(view_.Caption(Label::LengthA)));
}

double PlayerIntents::Volume() const {
    return player_.State().vars.VolumeLevel() / 1000.0;
}

double PlayerIntents::rate() const {
    const Speed* speed = speedOfCaption(view_.Caption(Label::PlayMode1));
    // A caption no speed names makes Play send none: the device keeps its opened rate.
    return speed ? speed->rate() : kOpenedDeviceRate / 1000.0;
}

bool PlayerIntents::Random() const {
    return player_.State().vars.IsRandom() != 0;
}

bool PlayerIntents::hasRows() const {
    return rows_.rowCount() > 0;
}

bool PlayerIntents::canGoNext() const {
    // With three rows, index 3 gives false, while index 0, no current row, still gives true.
    return rows_.rowCount() >= 1 && rows_.currentIndex() < rows_.rowCount();
}

bool PlayerIntents::canGoPrevious() const {
    return rows_.rowCount() > 1 && rows_.currentIndex() > 1;
}

TrackInfo PlayerIntents::Track() const {
    TrackInfo track;
    const bool open = player_.Commands().deviceOpen();
    // The selection can move away from the track that is open, so it names the track only when no
    // device is open.
    track.row = open ? player_.Commands().openRow() : rows_.currentIndex();
    if (track.row > rows_.rowCount())
        track.row = 0; // the rows are going while the transport still names one
    if (track.row > 0) {
        track.folder = rows_.rowText(track.row);
        track.fileName = rows_.subItemText(track.row, sub_item::kFileName);
    }
    if (open)
        track.lengthMs = lengthMs();
    return track;
}

} // namespace tunavo
