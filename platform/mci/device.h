// One open playback device, as the session drives it. Times in milliseconds.
#pragma once

#include <cstdint>
#include <string>

namespace mci {

// What an open device is doing. The state contract:
//  - Stopped: nothing sounds; the position stays where stop or the end left it.
//    A device is Stopped right after open (position 0) and after its track
//    ran out (position == length); play after the end starts from the beginning.
//  - Playing: the position advances in real time, scaled by the speed.
//  - Paused: nothing sounds; play (or resume) continues from the paused point.
enum class Mode { kStopped, kPlaying, kPaused };

class Device {
  public:
    virtual ~Device() = default;

    // Opens the file at an absolute Unix path and prepares it to play; returns
    // once the length is known or the bound has passed. 0 or an error number.
    virtual uint32_t open(const std::string& path) = 0;
    virtual uint32_t play() = 0;
    virtual uint32_t playFrom(uint32_t positionMs) = 0;
    virtual uint32_t pause() = 0;
    virtual uint32_t stop() = 0;

    virtual uint32_t lengthMs() = 0;
    virtual uint32_t positionMs() = 0;
    virtual Mode mode() = 0;

    // 1000 is normal speed; 500 half, 1500 one and a half.
    virtual uint32_t setSpeed(uint32_t permille) = 0;
    // 0 to 1000.
    virtual uint32_t setVolume(uint32_t level) = 0;
    virtual uint32_t setAudio(bool on) = 0;
};

} // namespace mci
