/*
 * Builds the font from families that Qt tries in order, sized in pixels so the screen's dpi
 * setting cannot change it.
 */
#include "player/main/small_font.h"

#include <QStringList>

namespace tunavo {

QFont SmallFont() {
    QFont f;
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Nimbus Sans"), QStringLiteral("Arial"),
                   QStringLiteral("DejaVu Sans Condensed")});
    f.setPixelSize(11); // 8.25 points at 96 dots per inch
    return f;
}

} // namespace tunavo
