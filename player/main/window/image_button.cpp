/*
 * Turns mouse events into callbacks that carry the button's index, and paints the face pressed or
 * released. A press with any mouse button raises onPress, but the click waits for a left release
 * inside the face. press() raises the same click directly, without touching the pressed look.
 */
#include "player/main/window/image_button.h"

#include "player/main/window/artwork.h"

#include <QMouseEvent>
#include <QPainter>

namespace tunavo {

ImageButton::ImageButton(int index, QWidget* parent) : PushControl(parent), index_(index) {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
    setObjectName(QStringLiteral("imgControl_%1").arg(index));
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintButtonFace(p, index_, QRectF(rect()), down_);
    focusFrame_.paint(p, *this);
}

void ImageButton::press() {
    if (onClick)
        onClick(index_);
}

void ImageButton::mouseMoveEvent(QMouseEvent*) {
    if (onMove)
        onMove(index_);
}

void ImageButton::mousePressEvent(QMouseEvent*) {
    down_ = true;
    doubleClicked_ = false;
    update();
    if (onPress)
        onPress(index_);
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    down_ = false;
    update();
    // The flag is read before it is cleared, so it holds back just this one release.
    const bool second = doubleClicked_;
    doubleClicked_ = false;
    if (!second && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()) && onClick)
        onClick(index_);
}

// The second click of a double-click raises the double-click, not another
// click: Next moves one row, Mute does not undo itself.
void ImageButton::mouseDoubleClickEvent(QMouseEvent*) {
    // The face goes down again as for a press, but onPress is not called a second time.
    down_ = true;
    doubleClicked_ = true;
    update();
}

} // namespace tunavo
