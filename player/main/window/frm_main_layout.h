// Where everything sits on frmMain, in twips from the client area's top-left
// corner, with the colours of the drawn shapes.
#pragma once

#include "player/main/logic/buttons.h"
#include "player/main/logic/colours.h"
#include "player/main/logic/twips.h"

#include <iterator>

namespace tunavo::layout {

struct TwipRect {
    int left, top, width, height;
};
struct TwipLine {
    int x1, y1, x2, y2;
    Rgb colour;
};

inline constexpr int kOuterWidth = 5670, kOuterHeight = 6900;
inline constexpr int kClientWidth = 5550, kClientHeight = 6495;
// Our own caption bar and border make up the difference between outer and client size.
inline constexpr int kBorderPx = 4;
inline constexpr int kCaptionBarPx = 23;
inline constexpr int kRegionCorner = 30; // corner ellipse, pixels

inline constexpr Rgb kLabelBack{0, 0, 64};
inline constexpr Rgb kLabelText{0, 255, 255};
inline constexpr Rgb kListText{255, 255, 128};
inline constexpr Rgb kBarBack{0, 255, 255};
inline constexpr Rgb kBarPen{0, 0, 110};
inline constexpr int kBarPenPx = 40;
inline constexpr int kBarStrokeY = 30, kBarStrokeStart = -200;

inline constexpr TwipRect kInfoWindow{240, 240, 5055, 1335};
inline constexpr Rgb kInfoWindowOutline{128, 128, 128};
inline constexpr TwipRect kBorder0{240, 1680, 5055, 975};
inline constexpr Rgb kBorder0Outline{224, 224, 224};
inline constexpr TwipRect kBorder1{255, 1695, 5055, 960};
inline constexpr Rgb kBorder1Outline{128, 128, 128};

inline constexpr TwipLine kLines[] = {
    {480, 2280, 4560, 2280, {192, 192, 192}},  // Line3(0)
    {480, 2295, 4560, 2295, {128, 128, 128}},  // Line3(1)
    {690, 2445, 4340, 2445, {224, 224, 224}},  // Line4(0)
    {690, 2540, 4340, 2540, {128, 128, 128}},  // Line4(1)
    {4680, 1800, 4680, 2580, {224, 224, 224}}, // Line5(0)
    {4690, 1800, 4690, 2580, {128, 128, 128}}, // Line5(1)
    {240, 2750, 5310, 2750, {224, 224, 224}},  // Line2
    {240, 5490, 240, 2745, {255, 255, 255}},   // Line1
};

inline constexpr TwipRect kButtons[] = {
    {480, 1800, 510, 180},  {1200, 1800, 510, 180}, {1920, 1800, 510, 180}, {2640, 1800, 510, 180},
    {3360, 1800, 510, 180}, {4080, 1800, 510, 180}, {3840, 2040, 255, 180}, {4320, 2040, 255, 180},
    {480, 2040, 510, 180},  {1200, 2040, 510, 180}, {4800, 1800, 180, 375}, {4800, 2200, 180, 375},
    {570, 2420, 180, 150},  {4310, 2420, 180, 150}, {1920, 2040, 510, 180}, {4080, 2040, 255, 180},
};
inline constexpr const char* kToolTips[] = {
    "Previous", "Play",          "Pause",           "Stop",
    "Next",     "Open",          "Slow Play",       "Fast Play",
    "Mute",     "Random Select", "Increase Volume", "Decrease Volume",
    nullptr,    nullptr,         "Clear Playlist",  "Normal Play",
};
// Unsized above, so that a row left out fails here instead of reading as zero.
static_assert(std::size(kButtons) == button::kCount && std::size(kToolTips) == button::kCount);

// The buttons that act, in reading order (row by row, left to right) for Tab;
// the bar's two end pictures do nothing and are left out.
inline constexpr int kTabOrder[14] = {0, 1, 2, 3, 4, 5, 10, 8, 9, 14, 6, 15, 7, 11};
// What screen readers call the two end pictures.
inline constexpr const char* kBarEndNames[2] = {"Position bar start", "Position bar end"};

// speCommandLight(0..8): 105 x 60, 120 twips left of its button, level with its top.
inline constexpr int kLightWidth = 105, kLightHeight = 60;
inline constexpr TwipRect kLights[9] = {
    {360, 1800, 105, 60},  {1080, 1800, 105, 60}, {1800, 1800, 105, 60},
    {2520, 1800, 105, 60}, {3240, 1800, 105, 60}, {3960, 1800, 105, 60},
    {360, 2040, 105, 60},  {1080, 2040, 105, 60}, {1800, 2040, 105, 60},
};

// VolumeInd(0..5), lowest first.
inline constexpr TwipRect kVolumeInd[6] = {
    {5040, 2490, 135, 90}, {5040, 2352, 135, 90}, {5040, 2214, 135, 90},
    {5040, 2076, 135, 90}, {5040, 1938, 135, 90}, {5040, 1800, 135, 90},
};

inline constexpr TwipRect kProgressBar{720, 2460, 3615, 80};
inline constexpr TwipRect kFiles{240, 2760, 5055, 2745};
inline constexpr TwipRect kBanner{240, 5610, 5055, 660};

} // namespace tunavo::layout
