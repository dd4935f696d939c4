/*
 * Keeps drawn frames under a key made of the display and the caller's state, and hands the same
 * one out again when that key returns. Each drawing gets a serial, by which changed stores the
 * region between two frames. That region comes from changedPixels, which compares the images strip
 * by strip and is then turned into logical pixels.
 */
#include "platform/flash/frame_cache.h"

#include "platform/flash/display_key.h"
#include "platform/flash/player.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace swf {

namespace {

// Columns are compared in strips this wide; a strip either side of an
// unchanged one joins it, as one rectangle costs less to send than two.
constexpr int kStrip = 16;
// At this many pairs the whole table is dropped; a region asked for again is simply worked out
// anew.
constexpr size_t kMaxChanges = 4096;

} // namespace

std::shared_ptr<const CachedFrame> FrameCache::frame(Renderer& renderer, const Player& player,
                                                     const QSize& size, qreal ratio, bool antialias,
                                                     const std::string& state) {
    // Size, ratio and antialiasing are not in the key, so frames drawn with other values must go,
    // or they would be found as equal.
    if (size != size_ || ratio != ratio_ || antialias != antialias_) {
        clear();
        size_ = size;
        ratio_ = ratio;
        antialias_ = antialias;
    }
    displayKey(player.root(), key_);
    key_ += state;
    if (auto it = frames_.find(key_); it != frames_.end())
        return it->second;

    auto drawn = std::make_shared<CachedFrame>();
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    renderer.render(player, painter, QRect(QPoint(0, 0), size), antialias);
    painter.end();
    // The background fills the strip, so every pixel is opaque: copied as it is.
    drawn->image = image.convertToFormat(QImage::Format_RGB32);
    drawn->hits = renderer.hitAreas();
    drawn->serial = ++serials_;
    ++draws_;
    const size_t cost = static_cast<size_t>(drawn->image.sizeInBytes());
    // Nothing is evicted: past the budget a frame is returned but not kept, and is drawn again
    // next time. A 468 by 60 picture at ratio 1 takes 112,320 bytes, so 37 fit in the default 4
    // MiB.
    if (bytes_ + cost <= budget_) {
        bytes_ += cost;
        frames_.emplace(key_, drawn);
    }
    return drawn;
}

QRegion FrameCache::changed(const CachedFrame& from, const CachedFrame& to) {
    // The order counts: 3 to 5 and 5 to 3 are separate entries.
    const uint64_t pair = (from.serial << 32) ^ to.serial;
    if (auto it = changes_.find(pair); it != changes_.end())
        return it->second;
    QRegion region;
    const qreal ratio = to.image.devicePixelRatio();
    if (from.image.size() != to.image.size()) {
        region = QRegion(QRect(QPoint(0, 0), (QSizeF(to.image.size()) / ratio).toSize()));
    } else {
        // Device pixels to logical ones, rounded outwards.
        for (const QRect& r : changedPixels(from.image, to.image)) {
            // At ratio 1.5, device columns 4 to 7 become logical 2 to 6: 4 / 1.5 is floored, 8 /
            // 1.5 raised. right() is the last column inside, hence the + 1.
            const int left = static_cast<int>(std::floor(r.left() / ratio));
            const int top = static_cast<int>(std::floor(r.top() / ratio));
            const int right = static_cast<int>(std::ceil((r.right() + 1) / ratio));
            const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) / ratio));
            region += QRect(left, top, right - left, bottom - top);
        }
    }
    if (changes_.size() >= kMaxChanges)
        changes_.clear();
    changes_.emplace(pair, region);
    return region;
}

// serials_ and draws_ run on, so a serial held by a caller never comes to mean another frame.
void FrameCache::clear() {
    frames_.clear();
    changes_.clear();
    bytes_ = 0;
}

QRegion changedPixels(const QImage& a, const QImage& b) {
    QRegion region;
    if (a.size() != b.size() || a.format() != b.format()) {
        region = QRect(QPoint(0, 0), b.size());
        return region;
    }
    const int width = a.width(), height = a.height();
    const int strips = (width + kStrip - 1) / kStrip;
    const int pixelBytes = a.depth() / 8;
    // A top of height and a bottom of -1 mark a strip without changes; the first differing row
    // replaces both.
    std::vector<int> top(strips, height), bottom(strips, -1);
    const size_t rowBytes = static_cast<size_t>(width) * pixelBytes;
    for (int y = 0; y < height; ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y);
        if (std::memcmp(ra, rb, rowBytes) == 0)
            continue;
        for (int s = 0; s < strips; ++s) {
            const size_t at = static_cast<size_t>(s) * kStrip * pixelBytes;
            // The last strip may be narrower: a width of 40 gives three strips, the third of 8
            // pixels.
            const size_t len =
                std::min<size_t>(static_cast<size_t>(kStrip) * pixelBytes, rowBytes - at);
            if (std::memcmp(ra + at, rb + at, len) != 0) {
                top[s] = std::min(top[s], y);
                bottom[s] = y;
            }
        }
    }
    for (int s = 0; s < strips;) {
        if (bottom[s] < 0) {
            ++s;
            continue;
        }
        // With strips 0, 2 and 5 of six changed, the run from 0 takes in 1 and 2 and ends at 3,
        // since 3 and 4 are both unchanged; 5 gets a rectangle of its own.
        int end = s + 1, t = top[s], btm = bottom[s];
        // Take in the next changed strip when at most one unchanged strip lies between.
        while (end < strips && (bottom[end] >= 0 || (end + 1 < strips && bottom[end + 1] >= 0))) {
            if (bottom[end] >= 0) {
                t = std::min(t, top[end]);
                btm = std::max(btm, bottom[end]);
            }
            ++end;
        }
        const int left = s * kStrip, right = std::min(width, end * kStrip);
        region += QRect(left, t, right - left, btm - t + 1);
        s = end;
    }
    return region;
}

} // namespace swf
