// The player's logic in one piece: its state, the seams to the playback
// engine, the file system and the random source, and the handlers the window
// forwards its events to. It knows the window only as a MainView.
#pragma once

#include "player/main/logic/feedback.h"
#include "player/main/logic/position_timer.h"
#include "player/main/logic/random_source.h"
#include "player/main/logic/transport.h"

#include <memory>

namespace tunavo {

struct PlayerSeams {
    mci::SendFn Send;
    ShortPathFn shortPath;
    std::shared_ptr<RandomSource> Random; // a clock-seeded one when empty
};

class Player {
  public:
    Player(MainView& view, PlaylistRows& rows, PlayerSeams seams);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Start-up: the start volume with its three lit shapes; nothing is sent.
    void Load();

    PlayerState& State() { return state_; }
    Transport& Commands() { return transport_; }
    PositionTimer& Timer() { return timer_; }
    ButtonFeedback& Feedback() { return feedback_; }
    // The seam to the playback engine, for reading its state beside the commands.
    const mci::SendFn& Send() const { return seams_.Send; }

  private:
    PlayerSeams seams_;
    PlayerState state_;
    MainView& view_;
    Transport transport_;
    PositionTimer timer_;
    ButtonFeedback feedback_;
};

} // namespace tunavo
