/*
 * Applies a list of filters to a layer image in place, and draws a finished layer onto a painter
 * with a blend mode. Shadows, glows and bevels start from the layer's alpha, copied into a
 * one-channel plane, blurred by repeated box passes and turned back into colour; the plain blur
 * treats all four channels that way. Rows are read and written as 32-bit premultiplied QRgb, so
 * the layer must have that format. Blur sizes and distances are multiplied by scale to become
 * layer pixels.
 */
#include "platform/flash/filters.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace swf {
namespace {

// One channel plane of a layer.
struct Plane {
    int w = 0, h = 0;
    std::vector<uint8_t> v;
    // Points outside count as 0, so callers can sample a moved mask without testing the edges.
    uint8_t at(int x, int y) const {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : v[size_t(y) * w + x];
    }
};

// Box blur of `radius` along rows (dx = 1) or columns, by running sums so that
// the cost does not grow with the radius.
void boxPass(Plane& p, int radius, bool rows) {
    if (radius <= 0)
        return;
    const int lines = rows ? p.h : p.w, len = rows ? p.w : p.h;
    const size_t step = rows ? 1 : size_t(p.w);
    const int window = 2 * radius + 1;
    // Results overwrite the plane while the sums still need the old values, so each line is copied
    // first.
    std::vector<uint8_t> line(len);
    for (int l = 0; l < lines; ++l) {
        uint8_t* base = p.v.data() + (rows ? size_t(l) * p.w : size_t(l));
        for (int i = 0; i < len; ++i)
            line[i] = base[i * step];
        int sum = 0;
        for (int i = 0; i <= radius && i < len; ++i)
            sum += line[i];
        for (int i = 0; i < len; ++i) {
            // Divides by the full window even near the ends, so what lies outside counts as 0 and
            // edges fade. Radius 1 turns 0 0 90 0 0 into 0 30 30 30 0.
            base[i * step] = static_cast<uint8_t>(sum / window);
            if (i + radius + 1 < len)
                sum += line[i + radius + 1];
            if (i - radius >= 0)
                sum -= line[i - radius];
        }
    }
}

// Flash's blur sizes are box widths; more passes come closer to a Gaussian.
void blur(Plane& p, double bx, double by, int passes) {
    // A width of 6 gives radius 3, a window of 7 pixels; below 2 the radius is 0 and that axis is
    // left alone.
    const int rx = std::clamp(int(bx / 2), 0, 255), ry = std::clamp(int(by / 2), 0, 255);
    for (int i = 0; i < std::clamp(passes, 1, 15); ++i) {
        boxPass(p, rx, true);
        boxPass(p, ry, false);
    }
}

Plane alphaOf(const QImage& img, bool inverse) {
    Plane p{img.width(), img.height(), std::vector<uint8_t>(size_t(img.width()) * img.height())};
    for (int y = 0; y < p.h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < p.w; ++x)
            p.v[size_t(y) * p.w + x] =
                static_cast<uint8_t>(inverse ? 255 - qAlpha(row[x]) : qAlpha(row[x]));
    }
    return p;
}

QRgb premultiplied(Rgba c, int amount) {
    // Strength can push the amount past 255, hence the clamp. An opaque colour with red 100 and
    // amount 128 gives alpha 128 and red 50.
    const int a = c.a * std::clamp(amount, 0, 255) / 255;
    return qRgba(c.r * a / 255, c.g * a / 255, c.b * a / 255, a);
}

// a over b, both premultiplied.
QRgb over(QRgb a, QRgb b) {
    // Where a is opaque, k is 0 and b vanishes; where a is clear, b passes unchanged.
    const int k = 255 - qAlpha(a);
    return qRgba(qRed(a) + qRed(b) * k / 255, qGreen(a) + qGreen(b) * k / 255,
                 qBlue(a) + qBlue(b) * k / 255, qAlpha(a) + qAlpha(b) * k / 255);
}

QRgb scaled(QRgb p, int by) {
    // Alpha shrinks along with the colours, so the pixel stays premultiplied.
    return qRgba(qRed(p) * by / 255, qGreen(p) * by / 255, qBlue(p) * by / 255,
                 qAlpha(p) * by / 255);
}

// Drop shadows and glows: the object's (or for inner ones, its hole's) alpha
// blurred, moved, strengthened and coloured, behind or inside the object.
void shadow(QImage& img, const Filter& f, double scale, bool withOffset) {
    // Taken before a pixel is written, so the loop can draw into img and still sample the original
    // shape.
    Plane mask = alphaOf(img, f.inner);
    blur(mask, f.blurX * scale, f.blurY * scale, f.passes);
    // The angle is in radians and y points down: angle 0, distance 4 and scale 2 move the shadow 8
    // pixels to the right.
    const int dx = withOffset ? int(std::lround(std::cos(f.angle) * f.distance * scale)) : 0;
    const int dy = withOffset ? int(std::lround(std::sin(f.angle) * f.distance * scale)) : 0;
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb s = row[x];
            const int amount = int(mask.at(x - dx, y - dy) * f.strength);
            if (f.inner) {
                // Cut to the object's own alpha so that it cannot spill outside, then laid on top.
                const QRgb g = scaled(premultiplied(f.color, amount), qAlpha(s));
                row[x] = f.knockout ? g : over(g, s);
            } else {
                // Cut to what the object leaves uncovered, so a knockout shows the shadow with a
                // hole in the object's shape.
                const QRgb g = scaled(premultiplied(f.color, amount), 255 - qAlpha(s));
                row[x] = f.knockout ? g : over(s, g);
            }
        }
    }
}

// A bevel: light on the edges that face the angle's opposite, shade on the others.
void bevel(QImage& img, const Filter& f, double scale) {
    Plane mask = alphaOf(img, false);
    blur(mask, f.blurX * scale, f.blurY * scale, f.passes);
    const int dx = int(std::lround(std::cos(f.angle) * f.distance * scale));
    const int dy = int(std::lround(std::sin(f.angle) * f.distance * scale));
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb s = row[x];
            // The difference of two opposite samples measures the slope of the edge. At angle 0 a
            // left edge reads high ahead and low behind, so d is positive and takes the highlight;
            // a right edge takes the shade. Flat areas give 0, which comes out transparent.
            const int d = int((mask.at(x + dx, y + dy) - mask.at(x - dx, y - dy)) * f.strength);
            QRgb g = d > 0 ? premultiplied(f.highlight, d) : premultiplied(f.color, -d);
            // onTop covers both sides of the edge, inner keeps to the object, and otherwise only
            // its surroundings are painted.
            const int within = f.onTop ? 255 : f.inner ? qAlpha(s) : 255 - qAlpha(s);
            g = scaled(g, within);
            row[x] = f.knockout ? g : f.inner || f.onTop ? over(g, s) : over(s, g);
        }
    }
}

void blurAll(QImage& img, const Filter& f, double scale) {
    // The planes follow the bit order of QRgb, blue first and alpha last; the loop that packs them
    // again relies on the same order.
    Plane ch[4];
    for (int c = 0; c < 4; ++c)
        ch[c] = Plane{img.width(), img.height(),
                      std::vector<uint8_t>(size_t(img.width()) * img.height())};
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            for (int c = 0; c < 4; ++c)
                ch[c].v[size_t(y) * img.width() + x] = static_cast<uint8_t>(row[x] >> (8 * c));
    }
    for (Plane& p : ch)
        blur(p, f.blurX * scale, f.blurY * scale, f.passes);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const size_t i = size_t(y) * img.width() + x;
            // Premultiplied channels blurred alike stay premultiplied.
            row[x] = QRgb(ch[0].v[i]) | QRgb(ch[1].v[i]) << 8 | QRgb(ch[2].v[i]) << 16 |
                     QRgb(ch[3].v[i]) << 24;
        }
    }
}

void colorMatrix(QImage& img, const Filter& f) {
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The matrix works on straight colours, so premultiplying is undone here and redone
            // after the clamp.
            const QRgb u = qUnpremultiply(row[x]);
            const float in[4] = {float(qRed(u)), float(qGreen(u)), float(qBlue(u)),
                                 float(qAlpha(u))};
            int out[4];
            for (int c = 0; c < 4; ++c) {
                // Each output channel takes five numbers: four weights and an offset on the 0 to
                // 255 scale. Weights 1 0 0 0 with offset 50 turn red 100 into 150, and red 230
                // into 280, clamped to 255.
                const float* m = f.matrix + std::ptrdiff_t{5} * c;
                const float v = m[0] * in[0] + m[1] * in[1] + m[2] * in[2] + m[3] * in[3] + m[4];
                // NaN would pass through the clamp, and converting it to int is undefined, so it
                // becomes 0.
                out[c] = std::isfinite(v) ? int(std::clamp(v, 0.0f, 255.0f)) : 0;
            }
            row[x] = qPremultiply(qRgba(out[0], out[1], out[2], out[3]));
        }
    }
}

} // namespace

void applyFilters(QImage& layer, const std::vector<Filter>& filters, double scale) {
    // Each filter works on the result of the one before, so their order changes the picture.
    for (const Filter& f : filters) {
        switch (f.kind) {
        case Filter::Kind::kDropShadow:
            shadow(layer, f, scale, true);
            break;
        case Filter::Kind::kGlow:
            shadow(layer, f, scale, false);
            break;
        case Filter::Kind::kGradientGlow:
            shadow(layer, f, scale, true);
            break;
        case Filter::Kind::kBevel:
        case Filter::Kind::kGradientBevel:
            bevel(layer, f, scale);
            break;
        case Filter::Kind::kBlur:
            blurAll(layer, f, scale);
            break;
        case Filter::Kind::kColorMatrix:
            colorMatrix(layer, f);
            break;
        case Filter::Kind::kConvolution:
            break; // not drawn: the object shows unfiltered
        }
    }
}

void compositeLayer(QPainter& painter, const QImage& layer, uint8_t mode, QImage* target) {
    painter.save();
    // The layer is drawn pixel for pixel at the device origin, without the painter's own
    // transform. restore brings that back, so each early return below has to call it.
    painter.setTransform(QTransform());
    using M = QPainter::CompositionMode;
    M qtMode = QPainter::CompositionMode_SourceOver;
    switch (mode) {
    case blend_mode::kMultiply:
        qtMode = QPainter::CompositionMode_Multiply;
        break;
    case blend_mode::kScreen:
        qtMode = QPainter::CompositionMode_Screen;
        break;
    case blend_mode::kLighten:
        qtMode = QPainter::CompositionMode_Lighten;
        break;
    case blend_mode::kDarken:
        qtMode = QPainter::CompositionMode_Darken;
        break;
    case blend_mode::kDifference:
        qtMode = QPainter::CompositionMode_Difference;
        break;
    case blend_mode::kAdd:
        qtMode = QPainter::CompositionMode_Plus;
        break;
    case blend_mode::kOverlay:
        qtMode = QPainter::CompositionMode_Overlay;
        break;
    case blend_mode::kHardLight:
        qtMode = QPainter::CompositionMode_HardLight;
        break;
    case blend_mode::kAlpha:
    case blend_mode::kErase:
        // They cut into the layer they are drawn on; on the stage they draw as normal.
        if (target)
            qtMode = mode == blend_mode::kAlpha ? QPainter::CompositionMode_DestinationIn
                                                : QPainter::CompositionMode_DestinationOut;
        break;
    case blend_mode::kSubtract:
    case blend_mode::kInvert: {
        // Qt has neither: subtracting is adding to the inverse, then inverting back;
        // inverting is a difference with white where the object is.
        QImage src = layer;
        // Makes a white silhouette with the object's alpha. The difference with it turns a
        // backdrop red of 200 into 55 under opaque parts and changes nothing where alpha is 0.
        // scanLine detaches src, so layer keeps its pixels.
        if (mode == blend_mode::kInvert)
            for (int y = 0; y < src.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(src.scanLine(y));
                for (int x = 0; x < src.width(); ++x)
                    row[x] = qRgba(qAlpha(row[x]), qAlpha(row[x]), qAlpha(row[x]), qAlpha(row[x]));
            }
        if (mode == blend_mode::kSubtract) {
            if (target) {
                // A layer's alpha must survive, so the sums are done here.
                for (int y = 0; y < target->height() && y < src.height(); ++y) {
                    // Colours only fall, stopping at 0, while alpha stays, so the pixels remain
                    // premultiplied.
                    auto* d = reinterpret_cast<QRgb*>(target->scanLine(y));
                    const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
                    for (int x = 0; x < target->width() && x < src.width(); ++x)
                        d[x] = qRgba(std::max(0, qRed(d[x]) - qRed(s[x])),
                                     std::max(0, qGreen(d[x]) - qGreen(s[x])),
                                     std::max(0, qBlue(d[x]) - qBlue(s[x])), qAlpha(d[x]));
                }
                painter.restore();
                return;
            }
            // For red 200 minus 50: inverted 55, plus 50 is 105, inverted again 150. Plus stops at
            // 255, so subtracting more than is there ends at 0.
            painter.setCompositionMode(QPainter::CompositionMode_Difference);
            painter.fillRect(src.rect(), Qt::white);
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
            painter.drawImage(QPointF(0, 0), src);
            painter.setCompositionMode(QPainter::CompositionMode_Difference);
            painter.fillRect(src.rect(), Qt::white);
            painter.restore();
            return;
        }
        qtMode = QPainter::CompositionMode_Difference;
        painter.setCompositionMode(qtMode);
        painter.drawImage(QPointF(0, 0), src);
        painter.restore();
        return;
    }
    default:
        break;
    }
    // Modes with a direct Qt counterpart end here, and unknown ones too, drawn as plain
    // source-over.
    painter.setCompositionMode(qtMode);
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
}

} // namespace swf
