/*
 * Paints the small tree icons in code and hands them out by name. The constructor runs each paint
 * function once on its own 16 by 16 pixmap and keeps the results as pairs of key and icon, which
 * icon() searches in order. As Qt needs a running GUI application for pixmaps, the list can only
 * be built after that exists.
 */
#include "player/browser/image_list.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tunavo {
namespace {

using Paint = void (*)(QPainter&);

const QColor kFolderEdge(150, 110, 20);

// A rectangle filled with fill and outlined with edge; what follows is drawn alike.
void drawBox(QPainter& p, const QPen& edge, const QColor& fill, const QRect& r) {
    p.setPen(edge);
    p.setBrush(fill);
    // Qt draws the outline one pixel beyond the rectangle's width and height, so a box 13 wide
    // starting at 1 covers columns 1 to 14.
    p.drawRect(r);
}

void closedFolder(QPainter& p) {
    drawBox(p, kFolderEdge, QColor(240, 200, 80), QRect(1, 4, 13, 9));
    // The tab reuses the pen and brush that drawBox left set.
    p.drawRect(1, 2, 5, 2);
}

void openFolder(QPainter& p) {
    drawBox(p, kFolderEdge, QColor(220, 180, 60), QRect(1, 3, 12, 10));
    p.setBrush(QColor(250, 220, 120));
    QPainterPath flap;
    flap.moveTo(1, 13);
    flap.lineTo(4, 7);
    flap.lineTo(15, 7);
    flap.lineTo(12, 13);
    flap.closeSubpath();
    p.drawPath(flap);
}

// The body most drives share: a grey box with a light.
void driveBox(QPainter& p, const QColor& light) {
    drawBox(p, QColor(80, 80, 80), QColor(200, 200, 200), QRect(0, 6, 15, 6));
    // The light has no outline, and the painter is left without a pen, so a caller that draws
    // lines or text afterwards must set its own first.
    drawBox(p, Qt::NoPen, light, QRect(11, 9, 2, 2));
}

void cd(QPainter& p) {
    p.setPen(QColor(90, 90, 110));
    p.setBrush(QColor(210, 210, 235));
    p.drawEllipse(1, 1, 13, 13);
    p.setBrush(Qt::white);
    // Both circles share the centre 7.5: 1 plus half of 13, and 6 plus half of 3.
    p.drawEllipse(6, 6, 3, 3);
}

void removable(QPainter& p) {
    driveBox(p, QColor(0, 160, 0));
    p.setPen(Qt::black);
    p.drawLine(3, 9, 9, 9);
}

void Fixed(QPainter& p) {
    driveBox(p, QColor(0, 220, 0));
}

void remote(QPainter& p) {
    driveBox(p, QColor(0, 220, 0));
    p.setPen(QColor(40, 40, 160));
    p.drawLine(7, 13, 7, 15);
    p.drawLine(2, 15, 13, 15);
}

void computer(QPainter& p) {
    const QColor edge(60, 60, 60);
    drawBox(p, edge, QColor(190, 190, 190), QRect(1, 1, 13, 10));
    drawBox(p, edge, QColor(40, 90, 170), QRect(3, 3, 9, 6));
    drawBox(p, edge, QColor(160, 160, 160), QRect(4, 12, 7, 2));
}

void unknown(QPainter& p) {
    driveBox(p, QColor(120, 120, 120));
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 16, 8), Qt::AlignCenter, QStringLiteral("?"));
}

void Memory(QPainter& p) {
    drawBox(p, QColor(30, 80, 30), QColor(40, 130, 60), QRect(0, 5, 15, 6));
    p.setPen(QColor(220, 190, 60));
    // Draws five pairs of contacts, at x 2, 5, 8, 11 and 14, above and below the board, which
    // covers rows 5 to 11.
    for (int x = 2; x < 15; x += 3) {
        p.drawLine(x, 3, x, 4);
        p.drawLine(x, 12, x, 13);
    }
}

QIcon picture(Paint paint) {
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels; the fill makes what the picture leaves free
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

ImageList::ImageList() {
    // The keys are the names the tree's nodes use; AddSubFolders, for one, asks for "cldfolder"
    // and "opnfolder", so a key changed here must change there too.
    const std::pair<const char*, Paint> pictures[] = {
        {"cldfolder", closedFolder}, {"opnfolder", openFolder}, {"drvcd", cd},
        {"drvremove", removable},    {"drvfixed", Fixed},       {"drvremote", remote},
        {"mycomputer", computer},    {"drvunknown", unknown},   {"drvmemory", Memory},
    };
    for (const auto& [key, paint] : pictures)
        images_.emplace_back(key, picture(paint));
}

QIcon ImageList::icon(const std::string& key) const {
    for (const auto& [k, icon] : images_)
        if (k == key)
            return icon;
    // An unknown or empty key gives a null icon, and the node then shows its text alone.
    return QIcon();
}

std::vector<std::string> ImageList::keys() const {
    std::vector<std::string> keys;
    for (const auto& image : images_)
        keys.push_back(image.first);
    return keys;
}

} // namespace tunavo
