// The caption face: Tahoma from fonts-wine by name, and a stand-in that keeps
// its descenders and underscores inside the caption height.
#include "player/main/window/small_font.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QLabel>

#include <filesystem>

namespace {

// Dark pixels of the text drawn as the window's captions draw it.
int ink(const QFont& font, int heightPx, const QString& text) {
    QLabel label(text);
    label.setFont(font);
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Black on white lets the half-grey threshold below separate glyph from background.
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(pal);
    label.setAutoFillBackground(true);
    label.resize(300, heightPx);
    // grab() renders the label without showing it, and whatever falls outside its height is cut
    // off, which is what the callers measure.
    const QImage image = label.grab().toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

TEST(smallFont, IsTahomaFromFontsWine) {
    ASSERT_TRUE(std::filesystem::exists("/usr/share/wine/fonts/tahoma.ttf"))
        << "fonts-wine is not installed";
    const QFont font = tunavo::smallFont();
    // QFontInfo tells which font is really used; the QFont itself would repeat the requested name
    // even after a substitution.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(font.pixelSize(), 11);
}

TEST(smallFont, CaptionsKeepDescendersAndUnderscores) {
    const QString text = QStringLiteral("my_song gjpqy_.mp3");
    struct Row {
        const char* family;
        int heightPx;
    } rows[] = {{"Tahoma", 13}, {"DejaVu Sans", 13}, {"DejaVu Sans", 11}, {"DejaVu Sans", 10}};
    tunavo::smallFont(); // adds Tahoma
    for (const Row& row : rows) {
        const QFont font = tunavo::captionFont({QString::fromLatin1(row.family)}, row.heightPx);
        EXPECT_LE(font.pixelSize(), 11) << row.family;
        // Two blank pictures would also have equal ink, so the comparison below means something
        // only if text was drawn.
        EXPECT_GT(ink(font, row.heightPx, text), 0) << row.family;
        // The same text is drawn in a label four times as high, for instance 13 and 52 pixels. A
        // descender or underscore cut off at the caption height would leave less ink in the first.
        EXPECT_EQ(ink(font, row.heightPx, text), ink(font, 4 * row.heightPx, text))
            << row.family << " at " << font.pixelSize() << " px in " << row.heightPx << " px";
    }
}

} // namespace
