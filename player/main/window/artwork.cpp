/*
 * Paints the button faces and the application icon from shapes given as fractions of a box, so
 * they scale to any size. paintButtonFace draws the plate, sets the glyph colour as the painter's
 * brush and hands over to paintGlyph, which works out a centred box and either collects a path to
 * fill or calls a helper that also strokes lines. The helpers change pen and brush freely, relying
 * on the save and restore in paintButtonFace. The icon uses the same triangle shape on a plate of
 * its own.
 */
#include "player/main/window/artwork.h"

#include "player/main/logic/transport.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tunavo {

namespace {

// The two plate colours are the ends of a vertical gradient and swap places while the button is
// held, which makes the plate look pressed in.
const QColor kPlateTop(70, 74, 82);
const QColor kPlateBottom(24, 26, 30);
const QColor kPlateEdge(110, 116, 128);
const QColor kGlyph(200, 230, 240);
const QColor kGlyphDown(120, 255, 160);

QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath p;
    p.moveTo(a);
    p.lineTo(b);
    p.lineTo(c);
    p.closeSubpath();
    return p;
}

// A right-pointing triangle filling box.
QPainterPath playShape(const QRectF& box) {
    // The left edge takes the full height of the box and the tip lies halfway down its right side.
    return triangle(box.topLeft(), QPointF(box.right(), box.center().y()), box.bottomLeft());
}

QPainterPath leftShape(const QRectF& box) {
    return triangle(box.topRight(), QPointF(box.left(), box.center().y()), box.bottomRight());
}

// The glyph area: a square-ish box centred in the plate, sized by its shorter side.
QRectF glyphBox(const QRectF& r, double scale = 0.62) {
    // A 40 by 20 plate at the default scale gives s = 20 * 0.62 = 12.4, so the box runs from 13.8
    // to 26.2 across and from 3.8 to 16.2 down. Glyphs wider than this box reach past its sides on
    // purpose, using negative offsets.
    const double s = std::min(r.width(), r.height()) * scale;
    return QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
}

// The glyphs drawn with strokes as well as fills, in the glyph box g.

void paintMute(QPainter& p, const QRectF& g) { // a speaker with a cross
    const double w = g.width();
    QPainterPath path;
    path.addRect(QRectF(g.left() - w * 0.35, g.top() + w * 0.3, w * 0.3, w * 0.4));
    path.addPath(triangle(QPointF(g.left() - w * 0.1, g.top() + w * 0.3),
                          QPointF(g.left() + w * 0.35, g.top()),
                          QPointF(g.left() + w * 0.35, g.bottom())));
    path.addPath(triangle(QPointF(g.left() - w * 0.1, g.top() + w * 0.7),
                          QPointF(g.left() + w * 0.35, g.top()),
                          QPointF(g.left() + w * 0.35, g.bottom())));
    p.fillPath(path, p.brush());
    // The stroke scales with the glyph but never falls below one pixel: a width of 12.4 gives
    // about 1.7, a width of 5 gives 1.
    QPen pen(p.brush().color(), std::max(1.0, w * 0.14));
    p.setPen(pen);
    // The cross fills a square of 0.6 w, from 0.6 w to 1.2 w across and from 0.2 w to 0.8 w down.
    p.drawLine(QPointF(g.left() + w * 0.6, g.top() + w * 0.2),
               QPointF(g.right() + w * 0.2, g.bottom() - w * 0.2));
    p.drawLine(QPointF(g.left() + w * 0.6, g.bottom() - w * 0.2),
               QPointF(g.right() + w * 0.2, g.top() + w * 0.2));
}

void paintRandomSelect(QPainter& p, const QRectF& g) { // two crossing arrows
    const double w = g.width();
    // The pen takes the glyph colour before the brush is cleared; the arrowheads below get it back
    // from the pen.
    QPen pen(p.brush().color(), std::max(1.0, w * 0.14));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double l = g.left() - w * 0.4, rr = g.right() + w * 0.2;
    p.drawLine(QPointF(l, g.top() + w * 0.15), QPointF(rr, g.bottom() - w * 0.15));
    p.drawLine(QPointF(l, g.bottom() - w * 0.15), QPointF(rr, g.top() + w * 0.15));
    // drawPath both outlines and fills, so the pen is switched off to keep the heads at their
    // exact size.
    p.setPen(Qt::NoPen);
    p.setBrush(pen.color());
    const double a = w * 0.35;
    // Each head is a box of side a that starts a little before the line's end, so the line runs
    // into it. The vertical offsets mirror each other, -0.25 a at the top and -0.75 a at the
    // bottom.
    p.drawPath(playShape(QRectF(rr - a * 0.2, g.top() - a * 0.25, a, a)));
    p.drawPath(playShape(QRectF(rr - a * 0.2, g.bottom() - a * 0.75, a, a)));
}

void paintClearPlaylist(QPainter& p, const QRectF& g) { // three list lines, struck out
    const double w = g.width();
    QPainterPath path;
    const double h = w * 0.2;
    for (int k = 0; k < 3; ++k)
        path.addRect(QRectF(g.left() - w * 0.35, g.top() + k * w * 0.4, w * 1.0, h));
    p.fillPath(path, p.brush());
    // The cross has its own red, so it looks the same whether the button is up or down.
    QPen pen(QColor(255, 110, 90), std::max(1.0, w * 0.14));
    p.setPen(pen);
    p.drawLine(QPointF(g.right() - w * 0.1, g.top()), QPointF(g.right() + w * 0.4, g.bottom()));
    p.drawLine(QPointF(g.right() - w * 0.1, g.bottom()), QPointF(g.right() + w * 0.4, g.top()));
}

// Expects the painter's brush to hold the glyph colour. Cases that break leave their path for the
// single fill at the end; those that return have painted for themselves, and an unknown index
// leaves a bare plate.
void paintGlyph(QPainter& p, int index, const QRectF& r) {
    const QRectF g = glyphBox(r);
    const double w = g.width();
    QPainterPath path;
    switch (index) {
    case button::kPrevious:
        // The bar covers -0.5 w to -0.32 w and the triangles -0.3 w to 0.5 w and 0.5 w to 1.3 w.
        // The Next glyph is the mirror image about the middle of the box, so a change to one needs
        // the same change in the other.
        path.addRect(QRectF(g.left() - w * 0.5, g.top(), w * 0.18, w));
        path.addPath(leftShape(QRectF(g.left() - w * 0.3, g.top(), w * 0.8, w)));
        path.addPath(leftShape(QRectF(g.left() + w * 0.5, g.top(), w * 0.8, w)));
        break;
    case button::kPlay:
    case button::kNormalPlay:
        path.addPath(playShape(g.adjusted(w * 0.1, 0, 0, 0)));
        break;
    case button::kPause:
        // Two bars of 0.3 w with 0.1 w left free at each side and 0.2 w between them.
        path.addRect(QRectF(g.left() + w * 0.1, g.top(), w * 0.3, w));
        path.addRect(QRectF(g.left() + w * 0.6, g.top(), w * 0.3, w));
        break;
    case button::kStop:
        path.addRect(g.adjusted(w * 0.05, w * 0.05, -w * 0.05, -w * 0.05));
        break;
    case button::kNext:
        path.addPath(playShape(QRectF(g.left() - w * 0.3, g.top(), w * 0.8, w)));
        path.addPath(playShape(QRectF(g.left() + w * 0.5, g.top(), w * 0.8, w)));
        path.addRect(QRectF(g.right() + w * 0.32, g.top(), w * 0.18, w));
        break;
    case button::kOpen: // eject: a triangle over a bar
        // The triangle ends at 0.62 w and the bar fills 0.78 w to 1.0 w, leaving a gap of 0.16 w.
        path.addPath(triangle(QPointF(g.left() - w * 0.1, g.top() + w * 0.62),
                              QPointF(g.center().x(), g.top()),
                              QPointF(g.right() + w * 0.1, g.top() + w * 0.62)));
        path.addRect(QRectF(g.left() - w * 0.1, g.top() + w * 0.78, w * 1.2, w * 0.22));
        break;
    case button::kSlowPlay: // one small triangle: gently forward
        path.addPath(playShape(glyphBox(r, 0.4)));
        break;
    case button::kFastPlay: {
        const QRectF s = glyphBox(r, 0.5);
        // Equal shifts to either side keep the pair centred on the plate.
        path.addPath(playShape(s.translated(-s.width() * 0.45, 0)));
        path.addPath(playShape(s.translated(s.width() * 0.45, 0)));
        break;
    }
    case button::kMute:
        paintMute(p, g);
        return;
    case button::kRandomSelect:
        paintRandomSelect(p, g);
        return;
    case button::kIncreaseVolume:
    case button::kDecreaseVolume: {
        const QRectF s = glyphBox(r, 0.7);
        const bool up = index == button::kIncreaseVolume;
        // The triangle is 0.6 times as high as it is wide and stays centred, so up and down differ
        // only in where the tip points.
        const QRectF t(s.left(), s.center().y() - s.height() * 0.3, s.width(), s.height() * 0.6);
        path.addPath(
            up ? triangle(t.bottomLeft(), QPointF(t.center().x(), t.top()), t.bottomRight())
               : triangle(t.topLeft(), QPointF(t.center().x(), t.bottom()), t.topRight()));
        break;
    }
    case button::kBarLeft:
        path.addPath(leftShape(glyphBox(r, 0.55)));
        break;
    case button::kBarRight:
        path.addPath(playShape(glyphBox(r, 0.55)));
        break;
    case button::kClearPlaylist:
        paintClearPlaylist(p, g);
        return;
    default:
        return;
    }
    p.fillPath(path, p.brush());
}

} // namespace

void paintButtonFace(QPainter& painter, int index, const QRectF& rect, bool down) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel edge on whole pixels: a rect from 0 to 20 gives
    // lines centred on 0.5 and 19.5, which cover the first and last pixel.
    const QRectF plate = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient grad(plate.topLeft(), plate.bottomLeft());
    grad.setColorAt(0, down ? kPlateBottom : kPlateTop);
    grad.setColorAt(1, down ? kPlateTop : kPlateBottom);
    painter.setPen(QPen(kPlateEdge, 1));
    painter.setBrush(grad);
    // Taken from the shorter side so that the corners stay round on wide buttons.
    const double radius = std::min(plate.width(), plate.height()) * 0.3;
    painter.drawRoundedRect(plate, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(down ? kGlyphDown : kGlyph);
    // The "normal" button carries a bar before its triangle to tell it from Play.
    if (index == button::kNormalPlay) {
        // The bar ends at -0.13 of the box width and the triangle starts at 0.15, which leaves a
        // clear gap between them.
        const QRectF g = glyphBox(rect, 0.5);
        painter.drawRect(
            QRectF(g.left() - g.width() * 0.35, g.top(), g.width() * 0.22, g.height()));
        painter.drawPath(playShape(g.translated(g.width() * 0.15, 0)));
    } else {
        paintGlyph(painter, index, rect);
    }
    painter.restore();
}

QPixmap appIconPixmap(int size) {
    QPixmap pm(size, size);
    // A new pixmap's content is undefined, and the corners outside the rounded plate are never
    // painted, so they must be cleared first.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, size - 1, size - 1);
    QLinearGradient grad(r.topLeft(), r.bottomRight());
    grad.setColorAt(0, QColor(0, 0, 96));
    grad.setColorAt(1, QColor(0, 0, 24));
    // The border is size / 24 but at least one pixel: 2 at size 48, 1 at size 16.
    p.setPen(QPen(QColor(0, 255, 255), std::max(1.0, size / 24.0)));
    p.setBrush(grad);
    p.drawRoundedRect(r, size * 0.2, size * 0.2);
    // A play triangle in cyan, with a red position stroke beneath it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 255, 255));
    p.drawPath(playShape(QRectF(size * 0.34, size * 0.2, size * 0.4, size * 0.46)));
    p.setBrush(QColor(255, 0, 110));
    // The stroke starts at 0.74 of the size, below the triangle's end at 0.66, and its height is
    // held to at least one pixel.
    p.drawRect(QRectF(size * 0.2, size * 0.74, size * 0.6, std::max(1.0, size * 0.08)));
    // The painter must let go of pm before the pixmap is handed back.
    p.end();
    return pm;
}

QIcon appIcon() {
    QIcon icon;
    // The window hands every size to the X server at start-up; the larger
    // ones tripled its cost, and a window manager scales these well enough.
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(appIconPixmap(size));
    return icon;
}

} // namespace tunavo
