// imgControl(i): a picture button that reports moves, presses and clicks.
#pragma once

#include <QWidget>

#include <functional>

namespace tunavo {

class ImageButton : public QWidget {
  public:
    ImageButton(int index, QWidget* parent);

    std::function<void(int)> onMove, onPress, onClick;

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
