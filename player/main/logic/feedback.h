// The lights beside the buttons: yellow (or red for a toggle that is on) on
// hover, green on press, black again once the pointer reaches the background.
#pragma once

namespace tunavo {

class MainView;
class PlaylistRows;
struct PlayerState;

class ButtonFeedback {
  public:
    ButtonFeedback(PlayerState& state, MainView& view, const PlaylistRows& rows);

    void imgControl_MouseMove(int button);
    void imgControl_MouseDown(int button);
    // The pointer moved over the window's background.
    void Form_MouseMove();

  private:
    PlayerState& state_;
    MainView& view_;
    const PlaylistRows& rows_;
};

// The light beside a button, or -1 for the buttons without one.
int lightOfButton(int button);

} // namespace tunavo
