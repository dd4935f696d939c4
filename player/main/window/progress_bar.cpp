#include "player/main/window/progress_bar.h"

#include "player/main/window/focus_frame.h"
#include "player/main/window/frm_main_layout.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tunavo {

namespace {

QColor toQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// How many pixels from 0 have their centres before `to` (in pixels), within
// [0, limit]: an aliased fill takes a pixel by its centre.
int coveredEnd(double to, int limit) {
    return std::clamp(static_cast<int>(std::ceil(to - 0.5)), 0, limit);
}

// The stroke without a painter: a flat-capped horizontal pen covers whole
// pixels, each of which is not-xored with the pen's colour. Only for a picture
// at one device pixel per pixel; false leaves it to the painter.
bool strokeDirect(QImage& picture, double x0, double x1, double y, double width) {
    if (picture.devicePixelRatio() != 1.0 || picture.format() != QImage::Format_RGB32)
        return false;
    const int left = coveredEnd(std::min(x0, x1), picture.width());
    const int right = coveredEnd(std::max(x0, x1), picture.width());
    const int top = coveredEnd(y - width / 2, picture.height());
    const int bottom = coveredEnd(y + width / 2, picture.height());
    const QRgb pen = toQColor(layout::kBarPen).rgb() & 0x00ffffff;
    for (int row = top; row < bottom; ++row) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (int x = left; x < right; ++x)
            line[x] = ~(pen ^ line[x]) | 0xff000000;
    }
    return true;
}

} // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ProgressBar"));
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void ProgressBar::resizeEvent(QResizeEvent*) {
    // Kept at the screen's pixel density, so the stroke's end is sharp at 2x too.
    const qreal ratio = devicePixelRatioF();
    picture_ = QImage(size() * ratio, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(ratio);
    Clear();
}

void ProgressBar::Clear() {
    picture_.fill(toQColor(layout::kBarBack));
    update();
}

void ProgressBar::stroke(int endTwips) {
    if (picture_.isNull())
        return;
    constexpr double perPixel = layout::kTwipsPerPixel;
    const double x0 = layout::kBarStrokeStart / perPixel, x1 = endTwips / perPixel;
    const double y = layout::kBarStrokeY / perPixel;
    tellValue();
    // Each second draws the stroke anew; a painter costs more than the stroke.
    if (strokeDirect(picture_, x0, x1, y, layout::kBarPenPx)) {
        update();
        return;
    }
    QPainter p(&picture_);
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    QPen pen(toQColor(layout::kBarPen), layout::kBarPenPx);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    p.end();
    update();
}

void ProgressBar::tellValue() {
    // Only with a screen reader listening: the value costs a device query.
    if (!QAccessible::isActive() || !positionMs)
        return;
    QAccessibleValueChangeEvent changed(this, positionMs() / 1000.0);
    QAccessible::updateAccessibility(&changed);
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
    focusFrame_.paint(p, *this);
}

void ProgressBar::focusInEvent(QFocusEvent* event) {
    focusFrame_.focusIn(event->reason());
    QWidget::focusInEvent(event);
}

void ProgressBar::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown)
        onMouseDown(event->position().x() * layout::kTwipsPerPixel);
}

} // namespace tunavo
