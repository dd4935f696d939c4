#include "platform/flash/gradient.h"

#include <algorithm>
#include <cmath>

namespace swf {

namespace {

constexpr double kHalf = 16384; // half the gradient square

double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double toSrgb(double c) {
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// The colour `num`/`den` of the way from a to b, each channel cut down to a
// whole level as Flash Player does.
QRgb mix(Rgba a, Rgba b, int num, int den, bool linearLight) {
    auto plain = [num, den](int x, int y) { return (x * den + (y - x) * num) / den; };
    auto light = [t = double(num) / den](int x, int y) {
        const double lx = toLinear(x / 255.0), ly = toLinear(y / 255.0);
        return std::clamp(static_cast<int>(255 * toSrgb(lx + (ly - lx) * t)), 0, 255);
    };
    if (!linearLight)
        return qRgba(plain(a.r, b.r), plain(a.g, b.g), plain(a.b, b.b), plain(a.a, b.a));
    // Alpha blends plainly either way.
    return qRgba(light(a.r, b.r), light(a.g, b.g), light(a.b, b.b), plain(a.a, b.a));
}

// Where the gradient stands at (x, y) of the gradient square, in 65536ths
// of the way before spreading: 0 at the start, 65536 at the end.
double position(const FillStyle& fill, double x, double y) {
    x /= kHalf;
    y /= kHalf;
    if (fill.kind == FillStyle::Kind::kRadial || fill.focal == 0)
        return 65536 * std::sqrt(x * x + y * y);
    // Focal: the share of the way from the focal point out to the circle,
    // along the ray through (x, y).
    const double f = std::clamp(fill.focal, -0.998, 0.998);
    const double dx = x - f, dy = y;
    const double a = dx * dx + dy * dy;
    if (a == 0)
        return 0;
    const double b = f * dx; // half the linear term of |F + s d|^2 = 1
    const double c = f * f - 1;
    const double s = (-b + std::sqrt(b * b - a * c)) / a; // the ray meets the circle at F + s d
    return 65536 / s;
}

// Where along the ramp the colour is taken, in 256ths of an entry: Flash
// Player blends between neighbouring entries, entry k standing at the middle
// of the k-th 256th of the way.
int rampPosition(double u, uint8_t spread) {
    int64_t v = std::isnan(u) ? 0 : static_cast<int64_t>(std::clamp(u, -1e15, 1e15));
    if (spread == 1) { // reflect
        v = std::abs(v) % (int64_t{2} * 65536);
        if (v > 65536)
            v = int64_t{2} * 65536 - v;
    } else if (spread == 2) { // repeat
        v = ((v % 65536) + 65536) % 65536;
    }
    return static_cast<int>(std::clamp<int64_t>(v - 128, 0, int64_t{255} * 256));
}

QRgb blend(QRgb a, QRgb b, int f) {
    auto ch = [f](int x, int y) { return (x * (256 - f) + y * f) >> 8; };
    return qRgba(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)),
                 ch(qAlpha(a), qAlpha(b)));
}

} // namespace

GradientRamp gradientRamp(const FillStyle& fill, const ColorTransform& cx) {
    GradientRamp ramp{};
    const auto& stops = fill.stops;
    if (stops.empty())
        return ramp;
    // Each entry takes its colour from the first stop, in file order, whose
    // ratio reaches it, blended from the stop before that one. Stops out of
    // order are thereby skipped or start a blend of their own; stops sharing
    // a ratio make a hard step.
    std::vector<Rgba> colors;
    colors.reserve(stops.size());
    for (const GradientStop& s : stops)
        colors.push_back(cx.apply(s.color));
    const Rgba last = colors.back();
    size_t i = 0;
    for (int k = 0; k < 256; ++k) {
        while (i < stops.size() && stops[i].ratio < k)
            ++i;
        if (i == stops.size()) {
            ramp[k] = qRgba(last.r, last.g, last.b, last.a);
        } else if (i == 0 || stops[i].ratio == k) {
            ramp[k] = qRgba(colors[i].r, colors[i].g, colors[i].b, colors[i].a);
        } else {
            ramp[k] = mix(colors[i - 1], colors[i], k - stops[i - 1].ratio,
                          stops[i].ratio - stops[i - 1].ratio, fill.linearRgb);
        }
    }
    return ramp;
}

QImage gradientImage(const FillStyle& fill, const GradientRamp& ramp, const QTransform& toDevice,
                     const QRect& area) {
    bool invertible = false;
    const QTransform back = toDevice.inverted(&invertible);
    // A linear gradient running along the rows or the columns needs only one
    // of them.
    const bool linear = fill.kind == FillStyle::Kind::kLinear;
    const bool oneRow = linear && back.m21() == 0, oneColumn = linear && back.m11() == 0;
    QImage img(oneColumn ? 1 : area.width(), oneRow ? 1 : area.height(),
               QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    if (!invertible) {
        img.fill(qPremultiply(ramp[255]));
        return img;
    }
    GradientRamp pre;
    for (int k = 0; k < 256; ++k)
        pre[k] = qPremultiply(ramp[k]);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        const double py = area.y() + y + 0.5, px = area.x() + 0.5;
        double gx = back.m11() * px + back.m21() * py + back.dx();
        double gy = back.m12() * px + back.m22() * py + back.dy();
        for (int x = 0; x < img.width(); ++x, gx += back.m11(), gy += back.m12()) {
            // Linear: 65536ths of the way across the square's 32768 units.
            const double u = linear ? 2 * gx + 32768 : position(fill, gx, gy);
            const int at = rampPosition(u, fill.spread);
            const int k = at >> 8;
            row[x] = k == 255 ? pre[255] : blend(pre[k], pre[k + 1], at & 255);
        }
    }
    return img;
}

} // namespace swf
