// The frame that shows which drawn control has the keyboard's focus: only
// while the focus came by keyboard (Tab, Shift+Tab, a shortcut), so that a
// mouse user never sees it.
#pragma once

#include <Qt>

class QPainter;
class QWidget;

namespace tunavo {

class FocusFrame {
  public:
    // From the control's focusInEvent.
    void focusIn(Qt::FocusReason reason);
    // Draws it over the control's face while the control has the focus.
    void paint(QPainter& painter, const QWidget& control) const;

  private:
    bool byKeyboard_ = false;
};

} // namespace tunavo
