// The window's own caption bar: title, minimise and close; dragging it moves
// the window. The window is frameless so that its rounded outline takes in
// the caption as well.
//
// The move starts only once the pressed pointer has gone the drag distance:
// a window manager told to move at the press itself (_NET_WM_MOVERESIZE)
// stays in its move mode when the release comes before it has grabbed the
// pointer (openbox does), so that a click would leave the window stuck to
// the pointer.
#pragma once

#include <QWidget>

#include <functional>

namespace tunavo {

class CaptionBar : public QWidget {
  public:
    CaptionBar(const QString& title, QWidget* window);

    QWidget* minimiseButton() const { return minimise_; }
    QWidget* closeButton() const { return close_; }

    // Hands the move to the window system; false where it cannot take it,
    // and the bar then moves the window itself. The window's own by default.
    std::function<bool()> startSystemMove;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    QString title_;
    QWidget* window_;
    QWidget* minimise_;
    QWidget* close_;
    bool pressed_ = false;  // the left button went down on the bar, no move yet
    bool dragging_ = false; // the bar moves the window itself
    QPoint pressAt_;        // global, where the button went down
    QPoint grabOffset_;
};

} // namespace tunavo
