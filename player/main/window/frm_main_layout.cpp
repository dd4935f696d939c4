/*
 * Turns a length in twips into whole pixels through RoundHalfEven.
 */
#include "player/main/window/frm_main_layout.h"

#include "player/main/logic/text.h"

namespace tunavo::layout {

int Px(double twips) {
    return static_cast<int>(RoundHalfEven(twips / kTwipsPerPixel));
}

} // namespace tunavo::layout
