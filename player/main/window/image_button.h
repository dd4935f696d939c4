// imgControl(i): a picture button that reports moves, presses and clicks.
#pragma once

#include "player/main/window/push_control.h"

#include <functional>

namespace tunavo {

class ImageButton : public PushControl {
  public:
    ImageButton(int index, QWidget* parent);

    std::function<void(int)> onMove, onPress, onClick;

    // Space, Return or a screen reader: the click, as the keys table's keys do.
    void press() override;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    int index_;
    bool down_ = false;
    bool doubleClicked_ = false; // the release that ends a double-click is no click
};

} // namespace tunavo
