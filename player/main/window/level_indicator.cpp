/*
 * Holds a number for assistive technology and announces it only when it changes, so setting the
 * same level twice in a row sends one event at most.
 */
#include "player/main/window/level_indicator.h"

#include <QAccessible>

namespace tunavo {

LevelIndicator::LevelIndicator(int maximum, QWidget* parent) : QWidget(parent), maximum_(maximum) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void LevelIndicator::setLevel(int level) {
    if (level == level_)
        return;
    level_ = level;
    QAccessibleValueChangeEvent changed(this, level_);
    QAccessible::updateAccessibility(&changed);
}

} // namespace tunavo
