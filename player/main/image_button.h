// imgControl(i): a picture button that reports moves, presses and clicks.
#pragma once

#include <QWidget>

#include <functional>

namespace tunavo {

class ImageButton : public QWidget {
  public:
    ImageButton(int index, QWidget* parent);

    std::function<void(int)> OnMove, OnPress, OnClick;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int index_;
    bool down_ = false;
};

} // namespace tunavo
