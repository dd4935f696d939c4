#include "player/main/window/focus_frame.h"

#include <QPainter>
#include <QWidget>

namespace tunavo {

void FocusFrame::focusIn(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        byKeyboard_ = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break; // the focus comes back to where it was, as it was
    default:
        byKeyboard_ = false;
        break;
    }
}

void FocusFrame::paint(QPainter& painter, const QWidget& control) const {
    if (!byKeyboard_ || !control.hasFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 0), 1)); // yellow: no face or strip is
    painter.drawRect(control.rect().adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace tunavo
