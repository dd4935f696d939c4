/*
 * Keeps the bar as an off-screen picture that Stroke and Clear change and paintEvent only copies
 * to the screen. Positions come in and go out in twips, 15 to the pixel, so a press at x = 20 is
 * reported as 300.
 */
#include "player/main/progress_bar.h"

#include "player/main/frm_main_layout.h"

#include <QMouseEvent>
#include <QPainter>

namespace tunavo {

namespace {

QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

} // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ProgressBar"));
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressBar::resizeEvent(QResizeEvent*) {
    // Kept at the screen's pixel density, so the stroke's end is sharp at 2x too.
    const qreal ratio = devicePixelRatioF();
    picture_ = QImage(size() * ratio, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so it is filled at once; strokes drawn before a resize
    // are lost.
    Clear();
}

void ProgressBar::Clear() {
    picture_.fill(ToQColor(layout::kBarBack));
    update();
}

void ProgressBar::Stroke(int endTwips) {
    if (picture_.isNull())
        return;
    QPainter p(&picture_);
    // Drawing the same stroke a second time with this operation restores the pixels beneath it.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    QPen pen(ToQColor(layout::kBarPen), layout::kBarPenPx);
    // A flat cap ends the line exactly at endTwips instead of half a pen width beyond it.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    constexpr double perPixel = layout::kTwipsPerPixel;
    const double y = layout::kBarStrokeY / perPixel;
    p.drawLine(QPointF(layout::kBarStrokeStart / perPixel, y), QPointF(endTwips / perPixel, y));
    p.end();
    update();
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void ProgressBar::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown)
        OnMouseDown(event->position().x() * layout::kTwipsPerPixel);
}

} // namespace tunavo
