// The frame that shows which drawn control has the keyboard's focus.
#pragma once

class QPainter;
class QWidget;

namespace tunavo {

// Draws it over widget's face, only while the focus came by keyboard: Qt
// marks the window so at Tab and clears the mark at a click, so a mouse user
// never sees it.
void paintFocusFrame(QPainter& painter, const QWidget& widget);

} // namespace tunavo
