// The player's own artwork, painted in code so it is sharp at any pixel ratio:
// the faces of the sixteen buttons and the application icon.
#pragma once

class QIcon;
class QPainter;
class QPixmap;
class QRectF;

namespace tunavo {

// Paints button `index`'s face into rect; `down` while a mouse button holds it.
void paintButtonFace(QPainter& painter, int index, const QRectF& rect, bool down);

// The application icon painted at size x size pixels.
QPixmap appIconPixmap(int size);

// The window's icon: the small sizes only (the desktop's icon theme has the rest).
QIcon appIcon();

} // namespace tunavo
