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

int CaptionNumber(const MainView& view, Label label) {
    return RoundToInt32(ReadNumber(view.Caption(label)));
}

// Adds one to a digit caption; true when it passed its limit and was set to "0".
bool CountUp(MainView& view, Label label, int limit) {
    const int value = CaptionNumber(view, label) + 1;
    if (value > limit) {
        view.SetCaption(label, "0");
        return true;
    }
    view.SetCaption(label, DecimalText(value));
    return false;
}

} // namespace

std::optional<int> PositionBarEnd(int32_t length, float position) {
    if (length == 0)
        return std::nullopt;
    const double scaled = RoundHalfEven(static_cast<double>(kProgressBarWidthTwips) * position);
    if (!std::isfinite(scaled))
        return std::nullopt;
    const double end = std::trunc(scaled / length);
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
    view_.SetCaption(Label::PositionA, position);
    DrawPositionBar(state_.Vars.TrackLength(), static_cast<float>(ReadNumber(position)));
    CountElapsedTime();
    if (ReadNumber(view_.Caption(Label::LengthA)) > ReadNumber(view_.Caption(Label::PositionA)))
        return;
    Advance();
}

void PositionTimer::CountElapsedTime() {
    // Tens of minutes have no limit.
    if (CountUp(view_, Label::ELTimeD, 9) && CountUp(view_, Label::ELTimeC, 5) &&
        CountUp(view_, Label::ELTimeB, 9)) {
        view_.SetCaption(Label::ELTimeA, DecimalText(CaptionNumber(view_, Label::ELTimeA) + 1));
    }
}

void PositionTimer::Advance() {
    state_.Vars.setIsPlaying(false);
    view_.SetCaption(Label::PositionA, "0");
    view_.SetCaption(Label::LengthA, "0");

    const int n = rows_.RowCount();
    const int i = rows_.CurrentIndex();
    TRACE("player", "end of track: row %d of %d, random %d", i, n, int(state_.Vars.IsRandom()));
    if (!state_.Vars.IsRandom() && i < n && n > 1) {
        rows_.SelectRow(i + 1);
        transport_.imgControl_Click(kStop);
        transport_.imgControl_Click(kPlay);
    } else {
        transport_.imgControl_Click(kStop);
    }
    if (state_.Vars.IsRandom()) {
        const int r = state_.ProcFunc.PickRandomRow(rows_, random_);
        if (r > 0) {
            rows_.SelectRow(r);
            transport_.imgControl_Click(kStop);
            transport_.imgControl_Click(kPlay);
        }
    }
}

void PositionTimer::ProgressBar_MouseDown(double xTwips) {
    const double length = ReadNumber(view_.Caption(Label::LengthA));
    double pos = RoundHalfEven(length / kProgressBarWidthTwips * xTwips);
    // The command takes a plain unsigned number.
    if (!(pos >= 0))
        pos = 0;
    if (pos > 9.0e15)
        pos = 9.0e15;
    SeekTo(static_cast<int64_t>(pos));
    view_.FocusPlaylist();
}

void PositionTimer::SeekTo(int64_t position) {
    SendCommand(send_, "play mp3 from " + DecimalText(position));
    if (OnSeek)
        OnSeek(position);
}

void PositionTimer::DrawPositionBar(int32_t length, float position) {
    view_.ClearProgressBar();
    if (const auto end = PositionBarEnd(length, position))
        view_.DrawProgressStroke(*end);
}

} // namespace tunavo
