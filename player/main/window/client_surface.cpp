/*
 * Paints the client area's background and holds the colours of the command lights and volume
 * shapes. A setter stores a changed colour and asks for a repaint of that one shape; paintEvent
 * later reads the stored colours and draws what reaches into the dirty rectangle, from the frames
 * up to the lights. Positions come from the layout tables in twips and become pixels here. A
 * volume change also passes the number of lit shapes to the level indicator, a child widget laid
 * over them.
 */
#include "player/main/window/client_surface.h"

#include "player/main/window/frm_main_layout.h"
#include "player/main/window/level_indicator.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace tunavo {

namespace {

using layout::px;

QColor toQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

QRect pixelRect(const layout::TwipRect& r) {
    return QRect(px(r.left), px(r.top), px(r.width), px(r.height));
}

void roundedShape(QPainter& p, const layout::TwipRect& r, Rgb outline, const QBrush& fill) {
    // The half-pixel inset puts the 1-pixel pen on pixel centres, inside the rectangle. The corner
    // radius is an eighth of the shorter side: a 41 by 17 pixel rectangle becomes 40 by 16 and
    // gets a radius of 2.
    const QRectF box = QRectF(pixelRect(r)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(toQColor(outline), 1));
    p.setBrush(fill);
    const double radius = std::min(box.width(), box.height()) / 8;
    p.drawRoundedRect(box, radius, radius);
}

void solidRect(QPainter& p, const layout::TwipRect& r, Rgb fill) {
    const QRect box = pixelRect(r);
    p.fillRect(box, toQColor(fill));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(0, 0, -1, -1));
}

} // namespace

ClientSurface::ClientSurface(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ClientArea"));
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to fill the whole dirty rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    lights_.fill(kBlack);
    volume_.fill(kVolumeUnlit);
    volumeLevel_ = new LevelIndicator(static_cast<int>(volume_.size()), this);
    volumeLevel_->setObjectName(QStringLiteral("VolumeInd"));
    volumeLevel_->setAccessibleName(QStringLiteral("Volume"));
    QRect shapes;
    for (const auto& r : layout::kVolumeInd)
        shapes |= pixelRect(r);
    volumeLevel_->setGeometry(shapes);
}

void ClientSurface::setLight(int index, Rgb colour) {
    // An unchanged colour stops here, so repeated calls cause no repaint; an index out of range is
    // ignored.
    if (index < 0 || index >= static_cast<int>(lights_.size()) || lights_[index] == colour)
        return;
    lights_[index] = colour;
    update(pixelRect(layout::kLights[index]));
}

void ClientSurface::setVolumeInd(int index, Rgb colour) {
    if (index < 0 || index >= static_cast<int>(volume_.size()) || volume_[index] == colour)
        return;
    volume_[index] = colour;
    update(pixelRect(layout::kVolumeInd[index]));
    volumeLevel_->setLevel(
        static_cast<int>(std::count(volume_.begin(), volume_.end(), kVolumeLit)));
}

void ClientSurface::paintEvent(QPaintEvent* event) {
    // Most repaints are the small strips a caption leaves when it changes
    // width; draw only what reaches into them.
    const QRect dirty = event->rect();
    auto touches = [&dirty](const layout::TwipRect& r) {
        return pixelRect(r).adjusted(-1, -1, 1, 1).intersects(dirty);
    };
    QPainter p(this);
    p.fillRect(dirty, Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    if (touches(layout::kInfoWindow))
        roundedShape(p, layout::kInfoWindow, layout::kInfoWindowOutline,
                     toQColor(layout::kLabelBack));
    // The two frames overlap and the second is filled black over the first, so both are redrawn in
    // this order when either is touched.
    if (touches(layout::kBorder0) || touches(layout::kBorder1)) {
        roundedShape(p, layout::kBorder0, layout::kBorder0Outline, Qt::NoBrush);
        roundedShape(p, layout::kBorder1, layout::kBorder1Outline, Qt::black);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& line : layout::kLines) {
        // Line1 runs upwards, from 5490 to 2745, so the box is normalised before the test; the
        // extra pixel leaves room around the pen.
        const QRect box = QRect(QPoint(px(line.x1), px(line.y1)), QPoint(px(line.x2), px(line.y2)))
                              .normalized()
                              .adjusted(-1, -1, 1, 1);
        if (!box.intersects(dirty))
            continue;
        p.setPen(QPen(toQColor(line.colour), 1));
        p.drawLine(px(line.x1), px(line.y1), px(line.x2), px(line.y2));
    }
    for (std::size_t i = 0; i < lights_.size(); ++i) {
        if (touches(layout::kLights[i]))
            solidRect(p, layout::kLights[i], lights_[i]);
    }
    for (std::size_t i = 0; i < volume_.size(); ++i) {
        if (touches(layout::kVolumeInd[i]))
            solidRect(p, layout::kVolumeInd[i], volume_[i]);
    }
}

void ClientSurface::mouseMoveEvent(QMouseEvent*) {
    if (onBackgroundMove)
        onBackgroundMove();
}

} // namespace tunavo
