// The volume steps and the six-shape level indicator.
#pragma once

#include "platform/mci/mci.h"

#include <cstdint>
#include <string>

namespace tunavo {

class MainView;
class mVariables;

inline constexpr int16_t kStartVolume = 498;
inline constexpr int16_t kVolumeStep = 166;

// direction "Increase" or "Decrease" (exactly); any text redraws the indicator.
void StepVolume(mVariables& vars, MainView& view, const mci::SendFn& send,
                const std::string& direction);

// Lights VolumeInd(0..k-1) for the level and darkens the rest; above 996 nothing changes.
void ShowVolumeLevel(MainView& view, int16_t level);

} // namespace tunavo
