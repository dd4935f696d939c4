// Where the window goes when it first shows.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tunavo {

// Centred on the screen's free area, then moved to lie whole inside it; a
// window larger than the area keeps its top-left corner (the caption, with
// the title) inside, so that it can still be grabbed and moved.
QPoint placeOnScreen(const QSize& window, const QRect& area);

} // namespace tunavo
