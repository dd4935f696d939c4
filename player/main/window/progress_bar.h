// ProgressBar: a cyan strip whose drawings persist until cleared, and which
// reports mouse presses as a horizontal position in twips. For keyboard and
// screen reader users it is the position slider: Tab reaches it, the window's
// Left and Right keys step it, and assistive technology reads and sets its
// value in seconds.
#pragma once

#include "player/main/window/focus_frame.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace tunavo {

class ProgressBar : public QWidget {
  public:
    explicit ProgressBar(QWidget* parent);

    void Clear();
    // The pen stroke from the left edge to endTwips, not-xor onto the picture.
    void stroke(int endTwips);
    const QImage& picture() const { return picture_; }

    std::function<void(double xTwips)> onMouseDown;
    // The slider's value: the open track's position and length (0 with
    // none), and a seek; whoever wires the desktop's ways in sets them.
    std::function<int64_t()> positionMs, lengthMs;
    std::function<void(int64_t)> seekMs;
    int64_t stepMs = 0; // what one of the window's Left or Right keys moves

  protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    void tellValue();

    QImage picture_;
    FocusFrame focusFrame_;
};

} // namespace tunavo
