/*
 * Looks a tint up by bitmap address and transform, and on a miss renders it with applyCxform and
 * stores it if the budget allows. The list holds the images in order of use, while the index maps
 * each key to its list node, so both must change together. The byte total is the sum of the stored
 * entries' costs.
 */
#include "platform/flash/tint_cache.h"

#include "platform/flash/limits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace swf {

bool TintCache::Key::operator==(const Key& o) const {
    return bitmap == o.bitmap && std::equal(cx.mul, cx.mul + 4, o.cx.mul) &&
           std::equal(cx.add, cx.add + 4, o.cx.add);
}

// Reads the same fields as operator==, so equal keys hash alike. The 16-bit casts stop a negative
// add from spreading its sign over the mul half.
size_t TintCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.bitmap);
    for (int i = 0; i < 4; ++i)
        h = h * 1000003u ^
            (static_cast<uint16_t>(k.cx.mul[i]) << 16 | static_cast<uint16_t>(k.cx.add[i]));
    return h;
}

QImage TintCache::tinted(const Bitmap& bitmap, const QImage& source, const ColorTransform& cx) {
    const Key key{&bitmap, cx};
    if (auto it = index_.find(key); it != index_.end()) {
        // Splicing relinks the node without moving it, so the iterator held in the index stays
        // valid.
        entries_.splice(entries_.begin(), entries_, it->second);
        return it->second->image;
    }
    QImage image;
    const double pixels = double(source.width()) * source.height();
    // Dividing both sides by the square root of the excess keeps the shape: four times the limit
    // gives f = 2, half the width and half the height.
    if (pixels > double(limits::kMaxTintedCopyPixels)) {
        // The renderer draws it over the source's size.
        const double f = std::sqrt(pixels / double(limits::kMaxTintedCopyPixels));
        const int w = std::max(1, static_cast<int>(source.width() / f));
        const int h = std::max(1, static_cast<int>(source.height() / f));
        image = applyCxform(source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation), cx);
    } else {
        image = applyCxform(source, cx);
    }
    ++made_;
    const size_t cost = static_cast<size_t>(image.sizeInBytes()) + kEntryBytes;
    // Tested before evicting, so one oversized copy doesn't empty the cache for nothing.
    if (cost > budget_)
        return image; // drawn once and dropped
    while (bytes_ + cost > budget_ && !entries_.empty()) {
        bytes_ -= entries_.back().cost;
        // The key lives in the list node, so the index entry must go before the node does.
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    entries_.push_front({key, image, cost});
    index_.emplace(key, entries_.begin());
    bytes_ += cost;
    return image;
}

QImage applyCxform(const QImage& src, const ColorTransform& cx) {
    // One table per channel: a colour transform maps each channel on its own,
    // on colours without their alpha applied.
    uint8_t lut[4][256];
    // A mul of 256 leaves a value as it is. With mul 128 and add 10, 200 becomes 100 + 10 = 110;
    // results outside 0 to 255 are clamped.
    for (int ch = 0; ch < 4; ++ch)
        for (int v = 0; v < 256; ++v)
            lut[ch][v] =
                static_cast<uint8_t>(std::clamp(v * cx.mul[ch] / 256 + cx.add[ch], 0, 255));
    const QImage from = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage img(from.size(), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    for (int y = 0; y < img.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = qUnpremultiply(in[x]);
            out[x] = qPremultiply(
                qRgba(lut[0][qRed(p)], lut[1][qGreen(p)], lut[2][qBlue(p)], lut[3][qAlpha(p)]));
        }
    }
    return img;
}

} // namespace swf
