// The window's own caption bar: title, minimise and close; dragging it moves
// the window. The window is frameless so that its rounded outline takes in
// the caption as well.
#pragma once

#include <QWidget>

namespace tunavo {

class CaptionBar : public QWidget {
  public:
    CaptionBar(const QString& title, QWidget* window);

    QWidget* minimiseButton() const { return minimise_; }
    QWidget* closeButton() const { return close_; }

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
    bool dragging_ = false;
    QPoint grabOffset_;
};

} // namespace tunavo
