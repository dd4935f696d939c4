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

QRgb mix(Rgba a, Rgba b, double t, bool linearLight) {
    auto channel = [&](uint8_t x, uint8_t y) {
        double v;
        if (linearLight) {
            const double lx = toLinear(x / 255.0), ly = toLinear(y / 255.0);
            v = 255 * toSrgb(lx + (ly - lx) * t);
        } else {
            v = x + (y - x) * t;
        }
        return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
    };
    return qRgba(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

// Where the gradient stands at (x, y) of the gradient square, before spreading:
// 0 at the start, 1 at the end.
double position(const FillStyle& fill, double x, double y) {
    if (fill.kind == FillStyle::Linear)
        return (x + kHalf) / (2 * kHalf);
    x /= kHalf;
    y /= kHalf;
    if (fill.kind == FillStyle::Radial || fill.focal == 0)
        return std::sqrt(x * x + y * y);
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
    return 1 / s;
}

// Where along the ramp (t spread into 0..1) the colour is taken, in 1/256ths
// of an entry: Flash Player blends between neighbouring entries.
int rampPosition(double t, uint8_t spread) {
    t = std::isnan(t) ? 0 : std::clamp(t, -1e9, 1e9);
    if (spread == 1) { // reflect
        t = std::fmod(std::abs(t), 2.0);
        if (t > 1)
            t = 2 - t;
    } else if (spread == 2) { // repeat
        t -= std::floor(t);
    }
    // Entry k stands at the middle of the k-th 256th of the way.
    return std::clamp(static_cast<int>((t * 256 - 0.5) * 256), 0, 255 * 256);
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
            ramp[k] = mix(last, last, 0, false);
        } else if (i == 0 || stops[i].ratio == k) {
            ramp[k] = mix(colors[i], colors[i], 0, false);
        } else {
            const double t = double(k - stops[i - 1].ratio) / (stops[i].ratio - stops[i - 1].ratio);
            ramp[k] = mix(colors[i - 1], colors[i], t, fill.linearRgb);
        }
    }
    return ramp;
}

QImage gradientImage(const FillStyle& fill, const GradientRamp& ramp, const QTransform& toDevice,
                     const QRect& area) {
    QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    bool invertible = false;
    const QTransform back = toDevice.inverted(&invertible);
    if (!invertible) {
        img.fill(qPremultiply(ramp[255]));
        return img;
    }
    GradientRamp pre;
    for (int k = 0; k < 256; ++k)
        pre[k] = qPremultiply(ramp[k]);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        const double py = area.y() + y + 0.5;
        for (int x = 0; x < img.width(); ++x) {
            const double px = area.x() + x + 0.5;
            const double gx = back.m11() * px + back.m21() * py + back.dx();
            const double gy = back.m12() * px + back.m22() * py + back.dy();
            const int at = rampPosition(position(fill, gx, gy), fill.spread);
            const int k = at >> 8;
            row[x] = k == 255 ? pre[255] : blend(pre[k], pre[k + 1], at & 255);
        }
    }
    return img;
}

} // namespace swf
