/*
 * Steps the stored volume, sends the new level to the device and redraws the six shapes from it. A
 * step that would leave 166..996 sends nothing, but the indicator is still redrawn.
 */
#include "player/main/logic/volume.h"

#include "player/main/logic/colours.h"
#include "player/main/logic/main_view.h"
#include "player/main/logic/player_state.h"
#include "player/main/logic/text.h"
#include "player/main/logic/variables.h"

namespace tunavo {

namespace {

constexpr int kShapes = 6;

// Gives the first k whose multiple of 166 reaches the level: 498 gives 3, 499 gives 4, and above
// 996 the result is -1.
int litShapes(int16_t level) {
    for (int k = 1; k <= kShapes; ++k) {
        if (level <= k * kVolumeStep)
            return k;
    }
    return -1;
}

} // namespace

void StepVolume(mVariables& vars, MainView& view, const mci::SendFn& send,
                const std::string& direction) {
    const int16_t level = vars.VolumeLevel();
    // From 830 a step reaches 996, where this test stops; going down, 332 steps to 166 and stays
    // there.
    if (direction == "Increase" && level < 995) {
        vars.setVolumeLevel(static_cast<int16_t>(level + kVolumeStep));
        sendCommand(send, "setaudio mp3 volume to " + decimalText(vars.VolumeLevel()));
    } else if (direction == "Decrease" && level > 331) {
        vars.setVolumeLevel(static_cast<int16_t>(level - kVolumeStep));
        sendCommand(send, "setaudio mp3 volume to " + decimalText(vars.VolumeLevel()));
    }
    ShowVolumeLevel(view, vars.VolumeLevel());
}

void ShowVolumeLevel(MainView& view, int16_t level) {
    const int lit = litShapes(level);
    if (lit < 0)
        return;
    for (int i = 0; i < kShapes; ++i)
        view.setVolumeInd(i, i < lit ? kVolumeLit : kVolumeUnlit);
}

} // namespace tunavo
