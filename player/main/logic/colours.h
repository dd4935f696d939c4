// The colours the player's logic paints lights and indicators with.
#pragma once

#include <cstdint>

namespace tunavo {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    friend bool operator!=(Rgb a, Rgb b) { return !(a == b); }
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kVolumeLit{250, 0, 0};
inline constexpr Rgb kVolumeUnlit{128, 0, 0};

} // namespace tunavo
