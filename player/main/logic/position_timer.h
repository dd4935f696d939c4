// Timer1's tick (position, bar, elapsed time, end of track and advance), the
// seek on the position bar, and the bar's stroke.
#pragma once

#include "player/main/logic/player_state.h"

#include <functional>
#include <optional>

namespace tunavo {

class MainView;
class PlaylistRows;
class RandomSource;
class Transport;

inline constexpr int kProgressBarWidthTwips = 3615;

class PositionTimer {
  public:
    PositionTimer(PlayerState& state, MainView& view, PlaylistRows& rows, const mci::SendFn& send,
                  Transport& transport, RandomSource& random);

    void Timer1_Timer();
    // A mouse button went down on the bar, xTwips from its left edge.
    void ProgressBar_MouseDown(double xTwips);
    // The seek itself: the device plays from position (in its time unit).
    void seekTo(int64_t position);
    // Runs after each seek with the position sent.
    std::function<void(int64_t)> onSeek;
    void DrawPositionBar(int32_t length, float position);

  private:
    void countElapsedTime();
    void Advance();

    PlayerState& state_;
    MainView& view_;
    PlaylistRows& rows_;
    const mci::SendFn& send_;
    Transport& transport_;
    RandomSource& random_;
};

// Where the bar's stroke ends, in twips; none when it cannot be computed
// (length 0, or a quotient beyond the drawing range).
std::optional<int> positionBarEnd(int32_t length, float position);

} // namespace tunavo
