#include "player/main/window/focus_frame.h"

#include <QPainter>
#include <QWidget>

namespace tunavo {

void paintFocusFrame(QPainter& painter, const QWidget& widget) {
    if (!widget.hasFocus() || !widget.window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 0), 1)); // yellow: no face or strip is
    painter.drawRect(widget.rect().adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace tunavo
