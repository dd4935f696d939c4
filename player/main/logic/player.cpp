#include "player/main/logic/player.h"

#include "player/main/logic/main_view.h"
#include "player/main/logic/volume.h"

namespace tunavo {

namespace {

PlayerSeams WithRandom(PlayerSeams seams) {
    if (!seams.Random)
        seams.Random = std::make_shared<ClockRandom>();
    return seams;
}

} // namespace

Player::Player(MainView& view, PlaylistRows& rows, PlayerSeams seams)
    : seams_(WithRandom(std::move(seams))), view_(view),
      transport_(state_, view, rows, seams_.Send, seams_.ShortPath),
      timer_(state_, view, rows, seams_.Send, transport_, *seams_.Random),
      feedback_(state_, view, rows) {}

void Player::Load() {
    state_.Vars.setVolumeLevel(kStartVolume);
    for (int i = 0; i < 3; ++i)
        view_.SetVolumeInd(i, kVolumeLit);
}

} // namespace tunavo
