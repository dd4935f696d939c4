#include "player/main/window/small_font.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace tunavo {

namespace {

// The height of the 195-twip captions.
constexpr int kCaptionHeightPx = 13;
constexpr int kSmallestPx = 8;

// Debian's fonts-wine has a Tahoma with its metrics, but outside the folders
// fontconfig searches, so the player adds it itself.
constexpr const char* kTahomaFiles[] = {"/usr/share/wine/fonts/tahoma.ttf"};

void addTahoma() {
    static const bool added = [] {
        if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
            return true;
        for (const char* file : kTahomaFiles)
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0)
                return true;
        return false;
    }();
    (void)added;
}

// Captions are drawn from their top edge, so the last row a glyph inks is
// the ascent plus its depth below the baseline.
bool descendersFit(const QFont& font, int heightPx) {
    const QFontMetrics m(font);
    return m.ascent() + m.boundingRect(QStringLiteral("gjpqy_")).bottom() < heightPx;
}

} // namespace

QFont captionFont(const QStringList& families, int captionHeightPx) {
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(11); // 8.25 points at 96 dots per inch
    while (f.pixelSize() > kSmallestPx && !descendersFit(f, captionHeightPx))
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

QFont smallFont() {
    addTahoma();
    return captionFont({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("Nimbus Sans"), QStringLiteral("Arial"),
                        QStringLiteral("DejaVu Sans Condensed")},
                       kCaptionHeightPx);
}

} // namespace tunavo
