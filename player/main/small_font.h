// The window's one text face: Tahoma 8.25 point where installed, else the
// narrowest close match, so the captions fit their designed widths.
#pragma once

#include <QFont>

namespace tunavo {

QFont SmallFont();

} // namespace tunavo
