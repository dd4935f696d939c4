#include "platform/flash/parse_internal.h"

#include "platform/flash/limits.h"

#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace swf::detail {
namespace {

// A zlib stream read piece by piece, so that a bitmap is decoded a row at a
// time; what the stream does not give reads as zeros.
class Inflater {
  public:
    Inflater(const uint8_t* in, size_t size) {
        ok_ = inflateInit(&zs_) == Z_OK;
        zs_.next_in = const_cast<Bytef*>(in);
        zs_.avail_in = static_cast<uInt>(std::min<size_t>(size, UINT32_MAX));
    }
    ~Inflater() {
        if (ok_)
            inflateEnd(&zs_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Fills out[0, n); bytes past the stream's end are `missing`.
    void read(uint8_t* out, size_t n, uint8_t missing = 0) {
        if (n == 0)
            return;
        std::memset(out, missing, n);
        if (!ok_ || ended_)
            return;
        zs_.next_out = out;
        zs_.avail_out = static_cast<uInt>(n);
        // All the input is there: short of a full piece, the stream has ended or broken.
        if (inflate(&zs_, Z_SYNC_FLUSH) != Z_OK || zs_.avail_out)
            ended_ = true;
    }

  private:
    z_stream zs_{};
    bool ok_ = false, ended_ = false;
};

// Big-endian and little-endian 32- and 16-bit fields of image headers.
uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint32_t le16(const uint8_t* p) {
    return p[0] | (uint32_t{p[1]} << 8);
}

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void onJpegError(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void onJpegMessage(j_common_ptr, int) {}

bool isPng(const uint8_t* d, size_t n) {
    return n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0;
}
bool isGif(const uint8_t* d, size_t n) {
    return n >= 6 && std::memcmp(d, "GIF8", 4) == 0;
}

// Joins the movie's shared tables with one image, dropping the end and start
// markers between them and the stray EOI/SOI pair old encoders put in front.
std::vector<uint8_t> joinJpeg(const uint8_t* data, size_t size,
                              const std::vector<uint8_t>& tables) {
    auto stripErroneousHeader = [](const uint8_t*& p, size_t& n) {
        if (n >= 4 && p[0] == 0xff && p[1] == 0xd9 && p[2] == 0xff && p[3] == 0xd8) {
            p += 4;
            n -= 4;
        }
    };
    std::vector<uint8_t> out;
    const uint8_t* t = tables.data();
    size_t tn = tables.size();
    stripErroneousHeader(t, tn);
    if (tn >= 4) {
        out.assign(t, t + tn);
        if (out[out.size() - 2] == 0xff && out.back() == 0xd9)
            out.resize(out.size() - 2);
    }
    stripErroneousHeader(data, size);
    if (!out.empty() && size >= 2 && data[0] == 0xff && data[1] == 0xd8) {
        data += 2;
        size -= 2;
    }
    out.insert(out.end(), data, data + size);
    // Some encoders also leave an EOI/SOI pair between tables and frame inside the data.
    for (size_t i = 2; i + 4 <= out.size(); ++i) {
        if (out[i] == 0xff && out[i + 1] == 0xd9 && out[i + 2] == 0xff && out[i + 3] == 0xd8) {
            out.erase(out.begin() + static_cast<long>(i), out.begin() + static_cast<long>(i) + 4);
            break;
        }
    }
    return out;
}

bool decodeJpeg(const std::vector<uint8_t>& src, Budget& budget, Bitmap& out) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    err.mgr.emit_message = onJpegMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        out.argb.clear();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = limits::kMaxJpegWorkBytes;
    jpeg_mem_src(&cinfo, src.data(), static_cast<unsigned long>(src.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
        !budget.takePixels(cinfo.image_width, cinfo.image_height) ||
        cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_EXT_BGRA; // 0xAARRGGBB in memory order on little-endian
    jpeg_start_decompress(&cinfo);
    out.width = cinfo.output_width;
    out.height = cinfo.output_height;
    out.argb.assign(size_t{out.width} * out.height, 0xff000000u);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(&out.argb[size_t{cinfo.output_scanline} * out.width]);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

bool readJpegBitmap(const uint8_t* data, size_t size, const std::vector<uint8_t>& tables,
                    Budget& budget, Bitmap& out) {
    // PNG and GIF are decoded when first drawn; their pixels count from the
    // size in their header (PNG's IHDR, GIF's logical screen), now.
    const bool png = isPng(data, size) && size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0;
    if (png || (isGif(data, size) && size >= 10)) {
        out.width = png ? be32(data + 16) : le16(data + 6);
        out.height = png ? be32(data + 20) : le16(data + 8);
        if (!budget.takePixels(out.width, out.height) || !budget.take(size))
            return false;
        out.encoded.assign(data, data + size);
        return true;
    }
    if (isPng(data, size) || isGif(data, size))
        return false;
    // The joined copy is the reader's own, given back once decoded.
    const size_t copy = size + tables.size();
    if (!budget.take(copy))
        return false;
    const bool decoded = decodeJpeg(joinJpeg(data, size, tables), budget, out);
    budget.give(copy);
    return decoded;
}

bool applyAlphaPlane(const uint8_t* zdata, size_t size, Bitmap& bm) {
    if (bm.argb.empty())
        return true; // PNG and GIF data carry their own transparency
    if (size == 0)
        return true;
    Inflater z(zdata, size);
    std::vector<uint8_t> alpha(bm.width);
    for (size_t row = 0; row < bm.height; ++row) {
        z.read(alpha.data(), alpha.size(), 255); // a short plane leaves the rest opaque
        uint32_t* px = &bm.argb[row * bm.width];
        for (size_t i = 0; i < bm.width; ++i) {
            uint32_t p = px[i], a = alpha[i];
            uint32_t r = ((p >> 16) & 0xff) * a / 255, g = ((p >> 8) & 0xff) * a / 255,
                     b = (p & 0xff) * a / 255;
            px[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

bool readLosslessBitmap(BitReader& r, size_t tagEnd, bool withAlpha, Budget& budget, Bitmap& out) {
    uint8_t format = r.u8();
    uint32_t w = r.u16(), h = r.u16();
    uint32_t colors = format == 3 ? r.u8() + 1u : 0;
    if (!r.ok() || r.pos() > tagEnd || (format != 3 && format != 4 && format != 5) ||
        (format == 4 && withAlpha) || !budget.takePixels(w, h))
        return false;
    const size_t entry = withAlpha ? 4 : 3;
    const size_t stride = format == 3   ? (w + 3) & ~3u
                          : format == 4 ? (w * 2 + 3) & ~3u
                                        : size_t{w} * 4;
    Inflater z(r.here(), tagEnd - r.pos());
    std::vector<uint8_t> table(colors * entry), row(stride);
    z.read(table.data(), table.size());
    out.width = w;
    out.height = h;
    out.argb.assign(size_t{w} * h, 0);
    auto pack = [withAlpha](uint32_t a, uint32_t rr, uint32_t g, uint32_t b) {
        if (!withAlpha)
            a = 255;
        // Stored premultiplied; a broken file may claim a colour above its alpha.
        rr = std::min(rr, a);
        g = std::min(g, a);
        b = std::min(b, a);
        return (a << 24) | (rr << 16) | (g << 8) | b;
    };
    for (uint32_t y = 0; y < h; ++y) {
        z.read(row.data(), stride);
        uint32_t* px = &out.argb[size_t{y} * w];
        for (uint32_t x = 0; x < w; ++x) {
            if (format == 3) {
                const uint32_t idx = row[x];
                if (idx < colors) {
                    const uint8_t* c = &table[idx * entry];
                    px[x] = pack(withAlpha ? c[3] : 255, c[0], c[1], c[2]);
                }
            } else if (format == 4) {
                const uint8_t* p = &row[size_t{x} * 2];
                uint32_t v = (p[0] << 8) | p[1];
                uint32_t rr = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                px[x] = pack(255, rr * 255 / 31, g * 255 / 31, b * 255 / 31);
            } else {
                const uint8_t* p = &row[size_t{x} * 4];
                px[x] = pack(p[0], p[1], p[2], p[3]);
            }
        }
    }
    return true;
}

} // namespace swf::detail
