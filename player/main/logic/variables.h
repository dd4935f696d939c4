// mVariables: the player's seven shared values, each behind a read and a write
// accessor. A fresh object is the state at program start (zero, false, empty).
//
// The state contract, as the rest of the player relies on it:
// - No track: no device open under "mp3", Timer1 off, IsPlaying false, the
//   length, position and elapsed-time captions "0", the artist "No Track loaded.".
// - Playing: the device is open and sounding, IsPlaying true, Timer1 on.
// - Paused: the device is open and paused, IsPlaying false, Timer1 off.
// IsMuted and the play-mode caption change only through their own commands;
// TrackLength keeps the length of the last track Play opened (Stop leaves it).
#pragma once

#include <cstdint>
#include <string>

namespace tunavo {

class mVariables {
  public:
    // The local computer's name; written by the browser, read by its drive tree.
    const std::string& ComputerName() const { return computerName_; }
    void setComputerName(const std::string& name) { computerName_ = name; }

    // The command light (0..8) that hovering lit last; the leave handling blacks it.
    uint8_t LastLitLight() const { return lastLitLight_; }
    void setLastLitLight(uint8_t index) { lastLitLight_ = index; }

    // Length of the track Play opened last, in the device's time unit.
    int32_t TrackLength() const { return trackLength_; }
    void setTrackLength(int32_t length) { trackLength_ = length; }

    // A track started by Play that has not been paused, stopped or run out.
    int16_t IsPlaying() const { return isPlaying_; }
    void setIsPlaying(int16_t on) { isPlaying_ = on; }

    // Mute has switched the device's sound off.
    int16_t IsMuted() const { return isMuted_; }
    void setIsMuted(int16_t on) { isMuted_ = on; }

    // Random Select is on: the advance picks an unplayed row at random.
    int16_t IsRandom() const { return isRandom_; }
    void setIsRandom(int16_t on) { isRandom_ = on; }

    // Volume on the device's 0..1000 scale; 166, 332, ... 996 in use.
    int16_t VolumeLevel() const { return volumeLevel_; }
    void setVolumeLevel(int16_t level) { volumeLevel_ = level; }

  private:
    std::string computerName_;
    uint8_t lastLitLight_ = 0;
    int32_t trackLength_ = 0;
    int16_t isPlaying_ = 0;
    int16_t isMuted_ = 0;
    int16_t isRandom_ = 0;
    int16_t volumeLevel_ = 0;
};

} // namespace tunavo
