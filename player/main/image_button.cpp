/*
 * Draws the picture for its index and passes mouse events to the callbacks. down_ selects the
 * pressed face; a release counts as a click only with the left button and inside the widget.
 */
#include "player/main/image_button.h"

#include "player/main/artwork.h"

#include <QMouseEvent>
#include <QPainter>

namespace tunavo {

ImageButton::ImageButton(int index, QWidget* parent) : QWidget(parent), index_(index) {
    // Without tracking, moves would arrive only while a mouse button is held.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
    setObjectName(QStringLiteral("imgControl_%1").arg(index));
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintButtonFace(p, index_, QRectF(rect()), down_);
}

void ImageButton::mouseMoveEvent(QMouseEvent*) {
    if (OnMove)
        OnMove(index_);
}

void ImageButton::mousePressEvent(QMouseEvent*) {
    down_ = true;
    update();
    if (OnPress)
        OnPress(index_);
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    down_ = false;
    update();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        OnClick(index_);
}

} // namespace tunavo
