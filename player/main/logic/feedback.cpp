#include "player/main/logic/feedback.h"

#include "player/main/logic/main_view.h"
#include "player/main/logic/player_state.h"
#include "player/main/logic/playlist.h"
#include "player/main/logic/transport.h"

namespace tunavo {

int LightOfButton(int button) {
    switch (button) {
    case kPrevious:
    case kPlay:
    case kPause:
    case kStop:
    case kNext:
    case kOpen:
        return button;
    case kMute:
        return 6;
    case kRandomSelect:
        return 7;
    case kClearPlaylist:
        return 8;
    default:
        return -1;
    }
}

ButtonFeedback::ButtonFeedback(PlayerState& state, MainView& view, const PlaylistRows& rows)
    : state_(state), view_(view), rows_(rows) {}

void ButtonFeedback::imgControl_MouseMove(int button) {
    mProcFunc::LightsOff(view_, "speCommandLight");
    const mVariables& vars = state_.Vars;
    bool lit = false;
    Rgb colour = kYellow;
    switch (button) {
    case kPrevious:
    case kNext:
        lit = rows_.RowCount() >= 2;
        break;
    case kPlay:
        lit = rows_.RowCount() >= 1;
        break;
    case kPause:
    case kStop:
        lit = vars.IsPlaying();
        break;
    case kOpen:
    case kClearPlaylist:
        lit = true;
        break;
    case kMute:
        lit = vars.IsPlaying();
        colour = vars.IsMuted() ? kRed : kYellow;
        state_.Vars.setLastLitLight(6); // also when nothing plays
        break;
    case kRandomSelect:
        lit = true;
        colour = vars.IsRandom() ? kRed : kYellow;
        break;
    default:
        return;
    }
    if (!lit)
        return;
    const int light = LightOfButton(button);
    view_.SetCommandLight(light, colour);
    state_.Vars.setLastLitLight(static_cast<uint8_t>(light));
}

void ButtonFeedback::imgControl_MouseDown(int button) {
    if ((button >= kPrevious && button <= kOpen) || button == kClearPlaylist)
        view_.SetCommandLight(LightOfButton(button), kGreen);
}

void ButtonFeedback::Form_MouseMove() {
    view_.SetCommandLight(state_.Vars.LastLitLight(), kBlack);
}

} // namespace tunavo
