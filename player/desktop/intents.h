// What the desktop (media keys, MPRIS, the keyboard) may ask of the player, in
// the player's own terms. Every command goes through the buttons' dispatcher,
// so a key or a remote does exactly what the button does; the rest only reads
// the state.
#pragma once

#include <cstdint>
#include <string>

namespace tunavo {

class MainView;
class Player;
class PlaylistRows;

enum class PlaybackStatus { Stopped, Playing, Paused };

// The track the desktop shows: the open one while a device is open, else the
// row Play would start.
struct TrackInfo {
    int row = 0; // 0: none, or an open track whose row was cleared away
    std::string folder;
    std::string fileName;
    int64_t lengthMs = 0; // 0 when no device is open
};

class PlayerIntents {
  public:
    PlayerIntents(Player& player, MainView& view, PlaylistRows& rows);

    // imgControl_Click(button).
    void Click(int button);
    // Pause while playing, Play otherwise.
    void PlayPause();
    // Play unless a track is playing already; Pause only while one is.
    void Play();
    void Pause();
    // Starts the row from its beginning, as a double-click on it does.
    void PlayRow(int row);
    // The playlist's double-click, on the current row.
    void PlayCurrentRow();
    // Seeks only while a track plays, held inside it; a seek to the end lets
    // the timer's advance move on. False when nothing was sent.
    bool SeekTo(int64_t positionMs);
    bool SeekBy(int64_t offsetMs);
    // The nearest volume step, reached through the volume buttons.
    void SetVolume(double fraction);
    // The nearest of the three speeds (0.5, 1, 1.5); 0 or below pauses.
    void SetRate(double rate);
    void SetRandom(bool on);

    PlaybackStatus Status() const;
    // The device's position; 0 without an open device.
    int64_t PositionMs() const;
    // lblLengthA's number; 0 with no track loaded.
    int64_t LengthMs() const;
    // VolumeLevel on a 0..1 scale.
    double Volume() const;
    double Rate() const;
    bool Random() const;
    bool HasRows() const;
    // Whether Next and Previous would move.
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    TrackInfo Track() const;

  private:
    Player& player_;
    MainView& view_;
    PlaylistRows& rows_;
};

} // namespace tunavo
