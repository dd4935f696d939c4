/*
 * Checks the eight-byte header, then copies, inflates or LZMA-decodes the rest according to the
 * first signature byte. Both decoders write into a buffer sized from the declared length and trim
 * it to what came out. They report failure only when decoding can't be set up, so a broken stream
 * still yields its first part, and the final size check in readSwfFile decides whether that is
 * enough.
 */
#include "platform/flash/swf_file.h"

#include "platform/flash/limits.h"
#include "platform/trace.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace swf {
namespace {

// Little-endian: 10 01 00 00 gives 272. The top byte is widened first because shifting 0x80 or
// more by 24 would overflow an int.
uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Inflates as much as the stream gives, never beyond `cap` bytes.
bool inflateBody(const uint8_t* in, size_t inSize, size_t expected, std::vector<uint8_t>& out) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    const size_t cap = std::min(expected, limits::kMaxDecompressedBytes);
    out.resize(cap);
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = static_cast<uInt>(std::min<size_t>(inSize, UINT32_MAX));
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(cap);
    int rc = inflate(&zs, Z_FINISH);
    // Whatever rc says, total_out counts the bytes really written; the zero-filled tail must not
    // pass for movie data.
    out.resize(zs.total_out);
    inflateEnd(&zs);
    TRACE("flash", "inflate rc=%d got %zu of %zu", rc, out.size(), expected);
    return true;
}

bool unlzmaBody(const uint8_t* in, size_t inSize, size_t expected, std::vector<uint8_t>& out) {
    // The SWF form: UI32 compressed length, 5 property bytes, raw LZMA data.
    // Rebuild the classic .lzma header (properties + 64-bit size) around it.
    if (inSize < 9)
        return false;
    const size_t cap = std::min(expected, limits::kMaxDecompressedBytes);
    std::vector<uint8_t> hdr(13);
    std::memcpy(hdr.data(), in + 4, 5);
    // The size field tells the decoder where to stop, so no end marker is needed.
    uint64_t sz = cap;
    for (int i = 0; i < 8; ++i)
        hdr[5 + i] = static_cast<uint8_t>(sz >> (8 * i));
    lzma_stream ls = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&ls, 256u << 20) != LZMA_OK)
        return false;
    out.resize(cap);
    ls.next_out = out.data();
    ls.avail_out = cap;
    ls.next_in = hdr.data();
    ls.avail_in = hdr.size();
    // The header goes in alone, so the compressed data needn't be copied behind it. LZMA_OK here
    // means more input is wanted.
    lzma_ret rc = lzma_code(&ls, LZMA_RUN);
    if (rc == LZMA_OK) {
        ls.next_in = in + 9;
        ls.avail_in = inSize - 9;
        rc = lzma_code(&ls, LZMA_FINISH);
    }
    out.resize(cap - ls.avail_out);
    lzma_end(&ls);
    TRACE("flash", "lzma rc=%d got %zu of %zu", static_cast<int>(rc), out.size(), expected);
    return true;
}

} // namespace

bool readSwfFile(const uint8_t* data, size_t size, SwfFile& out) {
    if (!data || size < 8)
        return false;
    const char sig = static_cast<char>(data[0]);
    if ((sig != 'F' && sig != 'C' && sig != 'Z') || data[1] != 'W' || data[2] != 'S')
        return false;
    out.version = data[3];
    out.declaredLength = le32(data + 4);
    // The declared length counts the header too: 108 means a body of 100. Below 8 the subtraction
    // would wrap.
    if (out.declaredLength < 8)
        return false;
    const size_t expected = out.declaredLength - 8;
    if (expected > limits::kMaxDecompressedBytes)
        return false;
    out.body.clear();
    if (sig == 'F') {
        // Trust the bytes that exist, not the declared length, in both directions.
        out.body.assign(data + 8, data + size);
    } else if (sig == 'C') {
        if (!inflateBody(data + 8, size - 8, expected, out.body))
            return false;
    } else if (!unlzmaBody(data + 8, size - 8, expected, out.body)) {
        return false;
    }
    return out.body.size() >= 5;
}

} // namespace swf
