#include "player/main/window/push_control.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace tunavo {

bool isPressKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;
    const int key = event.key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

PushControl::PushControl(QWidget* parent) : QWidget(parent) {
    // Tab only: a click must leave the focus where it was (in the playlist).
    setFocusPolicy(Qt::TabFocus);
}

bool PushControl::event(QEvent* event) {
    // The window binds Space and Return to the transport; the focused button wins.
    if (event->type() == QEvent::ShortcutOverride && isPressKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void PushControl::keyPressEvent(QKeyEvent* event) {
    if (!isPressKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat() && !decorative_) // a held key presses once
        press();
}

void PushControl::focusInEvent(QFocusEvent* event) {
    focusFrame_.focusIn(event->reason());
    QWidget::focusInEvent(event);
}

void PushControl::setDecorative() {
    decorative_ = true;
    setFocusPolicy(Qt::NoFocus);
}

} // namespace tunavo
