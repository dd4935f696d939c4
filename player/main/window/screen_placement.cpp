#include "player/main/window/screen_placement.h"

#include <algorithm>

namespace tunavo {

namespace {

// One axis: the far edge first, then the near one, which wins where both cannot hold.
int place(int start, int room, int length) {
    const int centred = start + (room - length) / 2;
    return std::max(start, std::min(centred, start + room - length));
}

} // namespace

QPoint placeOnScreen(const QSize& window, const QRect& area) {
    return QPoint(place(area.x(), area.width(), window.width()),
                  place(area.y(), area.height(), window.height()));
}

} // namespace tunavo
