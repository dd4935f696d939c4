// ProgressBar: a cyan strip whose drawings persist until cleared, and which
// reports mouse presses as a horizontal position in twips.
#pragma once

#include <QImage>
#include <QWidget>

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

  protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QImage picture_;
};

} // namespace tunavo
