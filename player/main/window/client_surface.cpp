#include "player/main/window/client_surface.h"

#include "player/main/window/frm_main_layout.h"

#include <QPaintEvent>
#include <QPainter>

namespace tunavo {

namespace {

using layout::Px;

QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

QRect PixelRect(const layout::TwipRect& r) {
    return QRect(Px(r.left), Px(r.top), Px(r.width), Px(r.height));
}

void RoundedShape(QPainter& p, const layout::TwipRect& r, Rgb outline, const QBrush& fill) {
    const QRectF box = QRectF(PixelRect(r)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(ToQColor(outline), 1));
    p.setBrush(fill);
    const double radius = std::min(box.width(), box.height()) / 8;
    p.drawRoundedRect(box, radius, radius);
}

void SolidRect(QPainter& p, const layout::TwipRect& r, Rgb fill) {
    const QRect box = PixelRect(r);
    p.fillRect(box, ToQColor(fill));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(0, 0, -1, -1));
}

} // namespace

ClientSurface::ClientSurface(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ClientArea"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    lights_.fill(kBlack);
    volume_.fill(kVolumeUnlit);
}

void ClientSurface::SetLight(int index, Rgb colour) {
    if (index < 0 || index >= static_cast<int>(lights_.size()) || lights_[index] == colour)
        return;
    lights_[index] = colour;
    update(PixelRect(layout::kLights[index]));
}

void ClientSurface::SetVolumeInd(int index, Rgb colour) {
    if (index < 0 || index >= static_cast<int>(volume_.size()) || volume_[index] == colour)
        return;
    volume_[index] = colour;
    update(PixelRect(layout::kVolumeInd[index]));
}

void ClientSurface::paintEvent(QPaintEvent* event) {
    // Most repaints are the small strips a caption leaves when it changes
    // width; draw only what reaches into them.
    const QRect dirty = event->rect();
    auto touches = [&dirty](const layout::TwipRect& r) {
        return PixelRect(r).adjusted(-1, -1, 1, 1).intersects(dirty);
    };
    QPainter p(this);
    p.fillRect(dirty, Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    if (touches(layout::kInfoWindow))
        RoundedShape(p, layout::kInfoWindow, layout::kInfoWindowOutline,
                     ToQColor(layout::kLabelBack));
    if (touches(layout::kBorder0) || touches(layout::kBorder1)) {
        RoundedShape(p, layout::kBorder0, layout::kBorder0Outline, Qt::NoBrush);
        RoundedShape(p, layout::kBorder1, layout::kBorder1Outline, Qt::black);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& line : layout::kLines) {
        const QRect box = QRect(QPoint(Px(line.x1), Px(line.y1)), QPoint(Px(line.x2), Px(line.y2)))
                              .normalized()
                              .adjusted(-1, -1, 1, 1);
        if (!box.intersects(dirty))
            continue;
        p.setPen(QPen(ToQColor(line.colour), 1));
        p.drawLine(Px(line.x1), Px(line.y1), Px(line.x2), Px(line.y2));
    }
    for (std::size_t i = 0; i < lights_.size(); ++i) {
        if (touches(layout::kLights[i]))
            SolidRect(p, layout::kLights[i], lights_[i]);
    }
    for (std::size_t i = 0; i < volume_.size(); ++i) {
        if (touches(layout::kVolumeInd[i]))
            SolidRect(p, layout::kVolumeInd[i], volume_[i]);
    }
}

void ClientSurface::mouseMoveEvent(QMouseEvent*) {
    if (OnBackgroundMove)
        OnBackgroundMove();
}

} // namespace tunavo
