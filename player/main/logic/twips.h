// Twips, the unit the windows are laid out in: 15 to the pixel at 96 dots
// per inch.
#pragma once

#include "player/main/logic/text.h"

namespace tunavo::layout {

inline constexpr int kTwipsPerPixel = 15;

// Twips to pixels, halves to even.
inline int px(double twips) {
    return static_cast<int>(roundHalfEven(twips / kTwipsPerPixel));
}

} // namespace tunavo::layout
