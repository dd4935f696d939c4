// Colour-transformed copies of a movie's bitmaps, kept between frames so that
// a steady tint costs nothing per frame; bounded in bytes, least recently
// used first out, so that no count of bitmaps and tints adds up past it.
#pragma once

#include "platform/flash/movie.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

namespace swf {

class TintCache {
  public:
    // What an entry costs beyond its pixels: the image's header and the lists.
    static constexpr size_t kEntryBytes = 256;

    explicit TintCache(size_t budgetBytes) : budget_(budgetBytes) {}

    // `source` (the decoded form of `bitmap`) under `cx`: the kept copy, or a
    // new one, kept when it fits once older copies make way. A source beyond
    // limits::kMaxTintedCopyPixels gives a smaller copy of the same shape.
    QImage tinted(const Bitmap& bitmap, const QImage& source, const ColorTransform& cx);

    size_t bytes() const { return bytes_; }
    size_t copies() const { return entries_.size(); }
    // How many copies were made since the cache was made.
    size_t made() const { return made_; }

  private:
    struct Key {
        const Bitmap* bitmap;
        ColorTransform cx;
        bool operator==(const Key& o) const;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        QImage image;
        size_t cost;
    };

    size_t budget_;
    size_t bytes_ = 0;
    size_t made_ = 0;
    std::list<Entry> entries_; // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
};

// `src` with each channel mapped through `cx`, premultiplied.
QImage applyCxform(const QImage& src, const ColorTransform& cx);

} // namespace swf
