// A drawn control that presses like a push button for keyboard and screen
// reader users: Tab reaches it, a frame shows where the keyboard's focus is,
// Space or Return presses it (before the window's own keys), and assistive
// technology sees a named push button with a press action.
#pragma once

#include "player/main/window/focus_frame.h"

#include <QWidget>

namespace tunavo {

class PushControl : public QWidget {
  public:
    explicit PushControl(QWidget* parent);

    // What a click does; keys and screen readers press through it too.
    virtual void press() = 0;
    // A picture that does nothing: out of the Tab order, seen as a graphic.
    void setDecorative();
    bool decorative() const { return decorative_; }

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

    FocusFrame focusFrame_; // subclasses paint it last
  private:
    bool decorative_ = false;
};

// Whether a key presses a focused push control.
bool isPressKey(const QKeyEvent& event);

} // namespace tunavo
