/*
 * Follows the playing track on each timer tick: it asks the device for its position, stores it in
 * a caption, redraws the bar and counts the elapsed time. Once the position reaches the length, it
 * moves on by clicking the transport's own Stop and Play, so the device and shared state change
 * exactly as for a user's click. Captions serve as storage here and are read back as numbers.
 */
#include "player/main/logic/position_timer.h"

#include "platform/trace.h"
#include "player/main/logic/main_view.h"
#include "player/main/logic/playlist.h"
#include "player/main/logic/text.h"
#include "player/main/logic/transport.h"

#include <cmath>
#include <limits>

namespace tunavo {

namespace {

// A caption that does not start with a number reads as 0.
int captionNumber(const MainView& view, Label label) {
    return roundToInt32(readNumber(view.Caption(label)));
}

// Adds one to a digit caption; true when it passed its limit and was set to "0".
bool countUp(MainView& view, Label label, int limit) {
    // With limit 9, a caption of "8" becomes "9" and returns false; "9" becomes "0" and returns
    // true, the carry to the next digit.
    const int value = captionNumber(view, label) + 1;
    if (value > limit) {
        view.setCaption(label, "0");
        return true;
    }
    view.setCaption(label, decimalText(value));
    return false;
}

} // namespace

std::optional<int> positionBarEnd(int32_t length, float position) {
    if (length == 0)
        return std::nullopt;
    // For length 200000 and position 50000 this is 3615 * 50000 = 180750000; the division gives
    // 903.75, cut to 903 twips.
    const double scaled = roundHalfEven(static_cast<double>(kProgressBarWidthTwips) * position);
    if (!std::isfinite(scaled))
        return std::nullopt;
    const double end = std::trunc(scaled / length);
    // Checked before the cast, since converting a double outside int's range is undefined.
    if (end > std::numeric_limits<int>::max() || end < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(end);
}

PositionTimer::PositionTimer(PlayerState& state, MainView& view, PlaylistRows& rows,
                             const mci::SendFn& send, Transport& transport, RandomSource& random)
    : state_(state), view_(view), rows_(rows), send_(send), transport_(transport), random_(random) {
}

void PositionTimer::Timer1_Timer() {
    state_.Reply.Query(send_, "status mp3 position");
    const std::string position = state_.Reply.Text();
    view_.setCaption(Label::PositionA, position);
    DrawPositionBar(state_.vars.TrackLength(), static_cast<float>(readNumber(position)));
    countElapsedTime();
    // Equal values count as the end, and so do two zeros.
    if (readNumber(view_.Caption(Label::LengthA)) > readNumber(view_.Caption(Label::PositionA)))
        return;
    Advance();
}

void PositionTimer::countElapsedTime() {
    // Tens of minutes have no limit.
    if (countUp(view_, Label::ELTimeD, 9) && countUp(view_, Label::ELTimeC, 5) &&
        countUp(view_, Label::ELTimeB, 9)) {
        view_.setCaption(Label::ELTimeA, decimalText(captionNumber(view_, Label::ELTimeA) + 1));
    }
}

void PositionTimer::Advance() {
    state_.vars.setIsPlaying(false);
    view_.setCaption(Label::PositionA, "0");
    view_.setCaption(Label::LengthA, "0");

    const int n = rows_.rowCount();
    const int i = rows_.currentIndex();
    TRACE("player", "end of track: row %d of %d, random %d", i, n, int(state_.vars.IsRandom()));
    // In list order the last row has no successor, so playback just stops there, which also turns
    // the timer off.
    if (!state_.vars.IsRandom() && i < n && n > 1) {
        rows_.selectRow(i + 1);
        transport_.imgControl_Click(button::kStop);
        transport_.imgControl_Click(button::kPlay);
    } else {
        transport_.imgControl_Click(button::kStop);
    }
    if (state_.vars.IsRandom()) {
        // Picked after the Stop above; 0 means no unplayed row is left, and the player stays
        // stopped.
        const int r = state_.procFunc.PickRandomRow(rows_, random_);
        if (r > 0) {
            rows_.selectRow(r);
            transport_.imgControl_Click(button::kStop);
            transport_.imgControl_Click(button::kPlay);
        }
    }
}

void PositionTimer::ProgressBar_MouseDown(double xTwips) {
    const double length = readNumber(view_.Caption(Label::LengthA));
    // A click at 1807 twips in a track of length 361500 gives 100 * 1807 = 180700.
    double pos = roundHalfEven(length / kProgressBarWidthTwips * xTwips);
    // The command takes a plain unsigned number.
    if (!(pos >= 0))
        pos = 0;
    // Keeps the value inside int64_t and below 2^53, where a double still holds every whole number
    // exactly.
    if (pos > 9.0e15)
        pos = 9.0e15;
    seekTo(static_cast<int64_t>(pos));
    view_.focusPlaylist();
}

void PositionTimer::seekTo(int64_t position) {
    sendCommand(send_, "play mp3 from " + decimalText(position));
    if (onSeek)
        onSeek(position);
}

void PositionTimer::DrawPositionBar(int32_t length, float position) {
    // Clearing comes first because the stroke is a not-xor one: drawn over an older stroke it
    // would invert it. With no computable end the bar stays empty.
    view_.clearProgressBar();
    if (const auto end = positionBarEnd(length, position))
        view_.drawProgressStroke(*end);
}

} // namespace tunavo
