// A bounded reader over SWF bytes: little-endian integers and big-endian bit fields.
// Reading past the end never touches memory beyond the buffer: it yields zeros and
// sets a sticky failure flag that the parser checks at its boundaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace swf {

class BitReader {
  public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return ok_ && pos_ < size_ ? size_ - pos_ : 0; }
    const uint8_t* here() const { return data_ + (pos_ < size_ ? pos_ : size_); }

    void align() { bitCount_ = 0; }
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    int16_t s16() { return static_cast<int16_t>(u16()); }
    // Unsigned and signed bit fields of up to 32 bits, most significant bit first.
    uint32_t ub(unsigned n);
    int32_t sb(unsigned n);
    // 16.16 fixed point stored as a signed bit field.
    double fb(unsigned n) { return sb(n) / 65536.0; }
    bool flag() { return ub(1) != 0; }
    // A NUL-terminated string, at most the rest of the buffer.
    std::string str();
    void skip(size_t n);
    // Marks the reader failed, e.g. when a count is larger than the data can hold.
    void fail() { ok_ = false; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    uint8_t bitBuf_ = 0;
    unsigned bitCount_ = 0;
    bool ok_ = true;
};

} // namespace swf
