// The play speeds: the button that chooses each, the rate it sets on the
// device and the caption lblPlayMode(1) then shows. The click, Play's
// re-applying of the speed, the start caption and the desktop's rate all read
// this one table.
#pragma once

#include "player/main/logic/buttons.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace tunavo {

struct Speed {
    int button;
    int perMille;        // "set mp3 speed <perMille>"
    const char* caption; // lblPlayMode(1)'s text: the speed's storage

    constexpr double rate() const { return perMille / 1000.0; }
};

inline constexpr Speed kSpeeds[] = {
    {button::kSlowPlay, 500, "Slow play"},
    {button::kNormalPlay, 1000, "Normal play"},
    {button::kFastPlay, 1500, "Fast play"},
};

// A device plays at this rate when it is opened: Play sends no speed for it.
inline constexpr int kOpenedDeviceRate = 1000;

// The speed a button chooses; null for the other buttons.
constexpr const Speed* speedOfButton(int index) {
    for (const Speed& s : kSpeeds)
        if (s.button == index)
            return &s;
    return nullptr;
}

// The speed a play-mode caption names; null for a text no speed has.
constexpr const Speed* speedOfCaption(std::string_view caption) {
    for (const Speed& s : kSpeeds)
        if (caption == s.caption)
            return &s;
    return nullptr;
}

// The player starts at normal speed (a null here fails to compile).
static_assert(speedOfButton(button::kNormalPlay)->button == button::kNormalPlay);
constexpr const Speed& startSpeed() {
    return *speedOfButton(button::kNormalPlay);
}

constexpr bool slower(const Speed& a, const Speed& b) {
    return a.perMille < b.perMille;
}
constexpr const Speed& slowestSpeed() {
    return *std::min_element(std::begin(kSpeeds), std::end(kSpeeds), slower);
}
constexpr const Speed& fastestSpeed() {
    return *std::max_element(std::begin(kSpeeds), std::end(kSpeeds), slower);
}

} // namespace tunavo
