/*
 * Drives the command lights from the mouse. Hovering calls LightsOff, then lights the button's own
 * light if the state allows; pressing turns it green, and moving over the form blackens the last
 * light recorded in the shared state.
 */
#include "player/main/logic/feedback.h"

#include "player/main/logic/main_view.h"
#include "player/main/logic/player_state.h"
#include "player/main/logic/playlist.h"
#include "player/main/logic/transport.h"

namespace tunavo {

// Lights have their own numbers: 0 to 5 match the buttons, then 8 gives 6, 9 gives 7 and 14 gives
// 8. The rest give -1, which must not reach setCommandLight.
int lightOfButton(int button) {
    switch (button) {
    case button::kPrevious:
    case button::kPlay:
    case button::kPause:
    case button::kStop:
    case button::kNext:
    case button::kOpen:
        return button;
    case button::kMute:
        return 6;
    case button::kRandomSelect:
        return 7;
    case button::kClearPlaylist:
        return 8;
    default:
        return -1;
    }
}

ButtonFeedback::ButtonFeedback(PlayerState& state, MainView& view, const PlaylistRows& rows)
    : state_(state), view_(view), rows_(rows) {}

void ButtonFeedback::imgControl_MouseMove(int button) {
    mProcFunc::LightsOff(view_, "speCommandLight");
    const mVariables& vars = state_.vars;
    bool lit = false;
    Rgb colour = kYellow;
    switch (button) {
    case button::kPrevious:
    case button::kNext:
        lit = rows_.rowCount() >= 2;
        break;
    case button::kPlay:
        lit = rows_.rowCount() >= 1;
        break;
    case button::kPause:
    case button::kStop:
        lit = vars.IsPlaying();
        break;
    case button::kOpen:
    case button::kClearPlaylist:
        lit = true;
        break;
    case button::kMute:
        lit = vars.IsPlaying();
        colour = vars.IsMuted() ? kRed : kYellow;
        state_.vars.setLastLitLight(6); // also when nothing plays
        break;
    case button::kRandomSelect:
        lit = true;
        colour = vars.IsRandom() ? kRed : kYellow;
        break;
    default:
        // Speed, volume and bar buttons have no light.
        return;
    }
    if (!lit)
        return;
    // Never -1 here, since the switch has returned for buttons without a light; the cast below
    // relies on that.
    const int light = lightOfButton(button);
    view_.setCommandLight(light, colour);
    state_.vars.setLastLitLight(static_cast<uint8_t>(light));
}

void ButtonFeedback::imgControl_MouseDown(int button) {
    // Mute and random are left out, so a press keeps the red or yellow that tells their state.
    if ((button >= button::kPrevious && button <= button::kOpen) ||
        button == button::kClearPlaylist)
        view_.setCommandLight(lightOfButton(button), kGreen);
}

void ButtonFeedback::Form_MouseMove() {
    view_.setCommandLight(state_.vars.LastLitLight(), kBlack);
}

} // namespace tunavo
