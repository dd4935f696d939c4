// The transport commands behind the sixteen buttons, dispatched on the index.
#pragma once

#include "player/main/logic/player_state.h"

#include <functional>

namespace tunavo {

class MainView;
class PlaylistRows;

enum Button {
    kPrevious = 0,
    kPlay = 1,
    kPause = 2,
    kStop = 3,
    kNext = 4,
    kOpen = 5,
    kSlowPlay = 6,
    kFastPlay = 7,
    kMute = 8,
    kRandomSelect = 9,
    kIncreaseVolume = 10,
    kDecreaseVolume = 11,
    kBarLeft = 12,
    kBarRight = 13,
    kClearPlaylist = 14,
    kNormalPlay = 15,
    kButtonCount = 16
};

class Transport {
  public:
    Transport(PlayerState& state, MainView& view, PlaylistRows& rows, const mci::SendFn& send,
              const ShortPathFn& shortPath);

    // The one click handler of imgControl; the other commands reuse it.
    void imgControl_Click(int index);
    // The double-click has already made the row under the pointer current.
    void lstFiles_DblClick();
    // The window is about to close.
    void Form_QueryUnload();

    // Whether Play has left a device open (playing or paused), and the row it
    // was opened for (0 once that row has been cleared away).
    bool DeviceOpen() const { return deviceOpen_; }
    int OpenRow() const { return openRow_; }
    // Runs once a command has finished, with the commands it ran on the way,
    // so that watchers of the player's state look at it once per command.
    std::function<void()> OnDispatched;

  private:
    class DispatchScope;

    void Play();
    void Pause();
    void Stop();
    void Previous();
    void Next();
    void Open();
    void SetSpeed(const char* speed, const char* caption);
    void Mute();
    void RandomSelect();
    void ClearPlaylist();
    void ReapplyDeviceSettings();

    PlayerState& state_;
    MainView& view_;
    PlaylistRows& rows_;
    const mci::SendFn& send_;
    const ShortPathFn& shortPath_;

    // Whether Play has left a device open (playing or paused) that Stop has not
    // closed, and the row it was opened for (0 once that row has been cleared
    // away). Play resumes only that row; any other current row is started afresh.
    bool deviceOpen_ = false;
    int openRow_ = 0;
    int dispatchDepth_ = 0;
};

} // namespace tunavo
