/*
 * Wires the player's logic together: transport, timer and feedback share one state and one window,
 * so what one changes the others see.
 */
#include "player/main/logic/player.h"

#include "player/main/logic/main_view.h"
#include "player/main/logic/volume.h"

namespace tunavo {

namespace {

PlayerSeams withRandom(PlayerSeams seams) {
    if (!seams.Random)
        seams.Random = std::make_shared<ClockRandom>();
    return seams;
}

} // namespace

// Members are built in declaration order: seams_ must come first, because transport_ and timer_
// keep references into it and its random source is dereferenced here.
Player::Player(MainView& view, PlaylistRows& rows, PlayerSeams seams)
    : seams_(withRandom(std::move(seams))), view_(view),
      transport_(state_, view, rows, seams_.Send, seams_.shortPath),
      timer_(state_, view, rows, seams_.Send, transport_, *seams_.Random),
      feedback_(state_, view, rows) {}

void Player::Load() {
    state_.vars.setVolumeLevel(kStartVolume);
    for (int i = 0; i < 3; ++i)
        view_.setVolumeInd(i, kVolumeLit);
}

} // namespace tunavo
