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

enum class PlaybackStatus { kStopped, kPlaying, kPaused };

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
    void playPause();
    // Play unless a track is playing already; Pause only while one is.
    void Play();
    void Pause();
    // Starts the row from its beginning, as a double-click on it does.
    void playRow(int row);
    // The playlist's double-click, on the current row.
    void playCurrentRow();
    // Seeks only while a track plays, held inside it; a seek to the end lets
    // the timer's advance move on. False when nothing was sent.
    bool seekTo(int64_t positionMs);
    bool seekBy(int64_t offsetMs);
    // The nearest volume step, reached through the volume buttons.
    void setVolume(double fraction);
    // The nearest of the play speeds; 0 or below pauses.
    void setRate(double rate);
    void setRandom(bool on);

    PlaybackStatus status() const;
    // The device's position; 0 without an open device.
    int64_t positionMs() const;
    // lblLengthA's number; 0 with no track loaded.
    int64_t lengthMs() const;
    // VolumeLevel on a 0..1 scale.
    double Volume() const;
    double rate() const;
    bool Random() const;
    bool hasRows() const;
    // Whether Next and Previous would move.
    bool canGoNext() const;
    bool canGoPrevious() const;
    TrackInfo Track() const;

  private:
    Player& player_;
    MainView& view_;
    PlaylistRows& rows_;
};

} // namespace tunavo
