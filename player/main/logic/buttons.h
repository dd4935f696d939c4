// The buttons of imgControl, the control array that numbers them.
#pragma once

namespace tunavo::button {

// Numbers the control buttons. The values index arrays and are looped over up to kCount, so they
// must run from 0 without gaps; ButtonFeedback also uses kPrevious to kOpen as a range and as
// light numbers.
inline constexpr int kPrevious = 0;
inline constexpr int kPlay = 1;
inline constexpr int kPause = 2;
inline constexpr int kStop = 3;
inline constexpr int kNext = 4;
inline constexpr int kOpen = 5;
inline constexpr int kSlowPlay = 6;
inline constexpr int kFastPlay = 7;
inline constexpr int kMute = 8;
inline constexpr int kRandomSelect = 9;
inline constexpr int kIncreaseVolume = 10;
inline constexpr int kDecreaseVolume = 11;
inline constexpr int kBarLeft = 12;
inline constexpr int kBarRight = 13;
inline constexpr int kClearPlaylist = 14;
inline constexpr int kNormalPlay = 15;
inline constexpr int kCount = 16;

} // namespace tunavo::button
