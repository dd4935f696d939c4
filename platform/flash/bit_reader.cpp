/*
 * Reads bytes and bit fields from one shared position. Whole-byte reads drop the unread bits of
 * the current byte, and pos_ never passes size_.
 */
#include "platform/flash/bit_reader.h"

namespace swf {

uint8_t BitReader::u8() {
    bitCount_ = 0;
    if (!ok_ || pos_ >= size_) {
        ok_ = false;
        return 0;
    }
    return data_[pos_++];
}

uint16_t BitReader::u16() {
    // Separate statements fix the reading order: bytes 34 12 give 0x1234.
    uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
}

uint32_t BitReader::u32() {
    uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
}

uint32_t BitReader::ub(unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (bitCount_ == 0) {
            if (!ok_ || pos_ >= size_) {
                ok_ = false;
                return 0;
            }
            bitBuf_ = data_[pos_++];
            bitCount_ = 8;
        }
        --bitCount_;
        // From the byte B4, ub(3) gives 5 and a following ub(5) gives 20.
        v = (v << 1) | ((bitBuf_ >> bitCount_) & 1u);
    }
    return v;
}

int32_t BitReader::sb(unsigned n) {
    if (n == 0)
        return 0;
    uint32_t v = ub(n);
    // The five bits 11110 are 30 and become -2. At 32 bits the sign is already in place, and the
    // shift would be undefined.
    if (n < 32 && (v & (1u << (n - 1))))
        v |= ~((1u << n) - 1);
    return static_cast<int32_t>(v);
}

std::string BitReader::str() {
    bitCount_ = 0;
    std::string s;
    while (ok_ && pos_ < size_) {
        char c = static_cast<char>(data_[pos_++]);
        if (c == 0)
            return s;
        s += c;
    }
    ok_ = false;
    return s;
}

void BitReader::skip(size_t n) {
    bitCount_ = 0;
    // Written as a subtraction because pos_ + n could wrap around.
    if (!ok_ || n > size_ - pos_) {
        ok_ = false;
        pos_ = size_;
        return;
    }
    pos_ += n;
}

} // namespace swf
