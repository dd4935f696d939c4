// What reading a movie has taken so far, checked against the caps in limits.h
// before each record is allocated: no count or compression ratio in a file
// decides how much memory reading it takes.
#pragma once

#include "platform/flash/limits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace swf::detail {

class Budget {
  public:
    // Takes `bytes` for records about to be made; false, and the budget spent
    // for good, when they do not fit, so that the reader stops where it ends.
    bool take(size_t bytes) {
        if (spent_ || bytes > limits::kMaxRecordBytes - recordBytes_) {
            spent_ = true;
            return false;
        }
        recordBytes_ += bytes;
        return true;
    }
    // Returns what a working copy took once it is freed.
    void give(size_t bytes) { recordBytes_ -= std::min(bytes, recordBytes_); }
    bool spent() const { return spent_; }
    size_t recordBytes() const { return recordBytes_; }

    // Appends `v` to `out` once the budget holds it, counting the vector's
    // storage as it doubles rather than its elements.
    template <class T, class V> bool push(std::vector<T>& out, V&& v) {
        if (out.size() == out.capacity()) {
            const size_t more = std::max<size_t>(out.capacity(), 4);
            if (!take(more * sizeof(T)))
                return false;
            out.reserve(out.capacity() + more);
        }
        out.push_back(std::forward<V>(v));
        return true;
    }
    // A string's own storage, beyond what fits inside the string object.
    bool takeString(const std::string& s) {
        return s.size() < sizeof(std::string) || take(s.size() + 1);
    }

    // Reserves a bitmap's decoded pixels; false when it is too big by itself
    // or the movie's pixels are spent (the bitmap is left out, reading goes on).
    bool takePixels(uint32_t w, uint32_t h) {
        if (w == 0 || h == 0 || w > limits::kMaxBitmapSide || h > limits::kMaxBitmapSide)
            return false;
        const uint64_t px = uint64_t{w} * h;
        if (px > limits::kMaxBitmapPixels || px > limits::kMaxTotalBitmapPixels - bitmapPixels_)
            return false;
        bitmapPixels_ += px;
        return true;
    }
    uint64_t bitmapPixels() const { return bitmapPixels_; }

    size_t pathCommands = 0; // against limits::kMaxPathCommands

  private:
    size_t recordBytes_ = 0;
    uint64_t bitmapPixels_ = 0;
    bool spent_ = false;
};

} // namespace swf::detail
