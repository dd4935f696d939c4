/*
 * Turns shapes, placements and raw tag bodies into the bytes of a SWF movie. Bit fields and whole
 * bytes go through BitWriter, which pads to a byte boundary whenever a byte field follows bits. A
 * ShapeWriter first collects fills, lines and pen moves, and packs them only when defineShape() or
 * glyph() is called, because the field widths depend on how many styles there are. MovieWriter
 * joins finished tags in call order, so a character must be added before the tag that places it.
 * finish() then counts the frames, puts the header in front and compresses the result.
 */
#include "tools/mkbanner/swf_writer.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace swfw {

// Bits go out highest first and gather in acc_ until eight are there; n_ stays between 0 and 7
// between calls. Bits of v above the lowest n are dropped, which lets sb() pass a negative number
// as its two's complement. With n = 0 nothing is written. For example, ub(5, 3) followed by
// align() gives 10100000, or 0xA0.
void BitWriter::ub(uint32_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
        acc_ = static_cast<uint8_t>((acc_ << 1) | ((v >> i) & 1u));
        if (++n_ == 8) {
            out_.push_back(acc_);
            acc_ = 0;
            n_ = 0;
        }
    }
}

void BitWriter::align() {
    if (n_)
        ub(0, 8 - n_);
}

void BitWriter::u8(uint8_t v) {
    align();
    out_.push_back(v);
}
// Low byte first, as SWF stores its integers: 0x0140 becomes 40 01. Bit fields run the other way,
// highest bit first.
void BitWriter::u16(uint16_t v) {
    u8(v & 0xff);
    u8(v >> 8);
}
void BitWriter::u32(uint32_t v) {
    u16(v & 0xffff);
    u16(v >> 16);
}
void BitWriter::bytes(const Bytes& b) {
    align();
    out_.insert(out_.end(), b.begin(), b.end());
}
void BitWriter::str(const std::string& s) {
    for (char c : s)
        u8(static_cast<uint8_t>(c));
    u8(0);
}
// Pads the last partial byte so that no bits are lost, then moves the buffer out. This is the last
// call on a writer.
Bytes BitWriter::take() {
    align();
    return std::move(out_);
}

// Finds the smallest n with -2^(n-1) <= v < 2^(n-1), sign bit included: 0 and -1 need 1 bit, 1
// needs 2, 660 needs 11 and 5055 needs 14. The n < 32 test comes first and keeps the shift below
// the sign bit.
unsigned sbits(int32_t v) {
    unsigned n = 1;
    while (n < 32 && (v < -(1 << (n - 1)) || v >= (1 << (n - 1))))
        ++n;
    return n;
}

void rect(BitWriter& w, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
    // All four edges share one width, so the largest decides. The 5055 x 660 banner takes 14 bits
    // each: 5 + 4 * 14 = 61 bits, padded to 8 bytes.
    unsigned n = std::max({sbits(xMin), sbits(xMax), sbits(yMin), sbits(yMax)});
    w.align();
    w.ub(n, 5);
    for (int32_t v : {xMin, xMax, yMin, yMax})
        w.sb(v, n);
    w.align();
}

void matrix(BitWriter& w, const Mat& m) {
    // Scale and rotation are stored as 16.16 fixed point, so 1.0 is 65536 and takes 18 bits.
    auto fixed = [](double v) { return static_cast<int32_t>(std::lround(v * 65536)); };
    w.align();
    // The scale and the rotate pairs: a flag, then when set one bit count for both.
    auto optionalPair = [&](bool present, double first, double second) {
        w.ub(present, 1);
        if (present) {
            unsigned n = std::max(sbits(fixed(first)), sbits(fixed(second)));
            w.ub(n, 5);
            w.sb(fixed(first), n);
            w.sb(fixed(second), n);
        }
    };
    optionalPair(m.a != 1 || m.d != 1, m.a, m.d);
    optionalPair(m.b != 0 || m.c != 0, m.b, m.c);
    // A zero offset gets width 0 and no value bits. An identity matrix is therefore two clear
    // flags and a zero count, 7 bits padded to a single zero byte.
    unsigned n = (m.tx || m.ty) ? std::max(sbits(m.tx), sbits(m.ty)) : 0;
    w.ub(n, 5);
    w.sb(m.tx, n);
    w.sb(m.ty, n);
    w.align();
}

void rgb(BitWriter& w, Rgba c) {
    w.u8(c.r);
    w.u8(c.g);
    w.u8(c.b);
}

void rgba(BitWriter& w, Rgba c) {
    rgb(w, c);
    w.u8(c.a);
}

void cxform(BitWriter& w, const int16_t mul[4], const int16_t add[4]) {
    unsigned n = 1;
    for (int i = 0; i < 4; ++i)
        n = std::max({n, sbits(mul[i]), sbits(add[i])});
    w.align();
    // Both the add and the multiply flag are set, so both groups are written even when they change
    // nothing. The width field has 4 bits, so each term must fit in 15 bits; the neutral 256 takes
    // 10.
    w.ub(1, 1);
    w.ub(1, 1);
    w.ub(n, 4);
    for (int i = 0; i < 4; ++i)
        w.sb(mul[i], n);
    for (int i = 0; i < 4; ++i)
        w.sb(add[i], n);
    w.align();
}

// The new size is the 1-based index that style() expects, since 0 means no fill.
uint32_t ShapeWriter::addFill(const Fill& f) {
    fills_.push_back(f);
    return static_cast<uint32_t>(fills_.size());
}

uint32_t ShapeWriter::addLine(const Line& l) {
    lines_.push_back(l);
    return static_cast<uint32_t>(lines_.size());
}

void ShapeWriter::extend(int32_t x, int32_t y) {
    // The first point replaces the initial zeros; otherwise the box would stretch to the origin
    // even for a shape drawn far from it.
    if (!any_) {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
        any_ = true;
    }
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
}

void ShapeWriter::style(uint32_t fill0, uint32_t fill1, uint32_t line) {
    recs_.push_back({0, static_cast<int32_t>(fill0), static_cast<int32_t>(fill1),
                     static_cast<int32_t>(line), 0});
}

void ShapeWriter::moveTo(int32_t x, int32_t y) {
    // Moves are kept as absolute positions, because SWF measures them from the shape's origin,
    // while lines and curves are kept as steps from the pen.
    recs_.push_back({1, x, y, 0, 0});
    x_ = x;
    y_ = y;
    extend(x, y);
}

void ShapeWriter::lineTo(int32_t x, int32_t y) {
    recs_.push_back({2, x - x_, y - y_, 0, 0});
    x_ = x;
    y_ = y;
    extend(x, y);
}

void ShapeWriter::curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y) {
    // The control point is relative to the pen and the end point to the control point. From (160,
    // -170), curveTo(160, -90, 250, -90) stores 0, 80, 90, 0.
    recs_.push_back({3, cx - x_, cy - y_, x - cx, y - cy});
    x_ = x;
    y_ = y;
    // A quadratic curve stays within the triangle of its three points, so including the control
    // point makes the box large enough, though sometimes larger than the curve.
    extend(cx, cy);
    extend(x, y);
}

void ShapeWriter::polygon(const std::vector<std::pair<int32_t, int32_t>>& pts, uint32_t fill) {
    if (pts.empty())
        return;
    style(0, fill, 0);
    moveTo(pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i)
        lineTo(pts[i].first, pts[i].second);
    lineTo(pts[0].first, pts[0].second);
}

void ShapeWriter::rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t fill,
                            uint32_t line) {
    style(0, fill, line);
    moveTo(x0, y0);
    lineTo(x1, y0);
    lineTo(x1, y1);
    lineTo(x0, y1);
    lineTo(x0, y0);
}

namespace {

// Width of an unsigned style index: 0 for an empty list, 1 for one style, 2 for two or three, 3
// for four. Unlike sbits() it has no sign bit.
unsigned ubits(uint32_t v) {
    unsigned n = 0;
    while (v >> n)
        ++n;
    return n;
}

void writeFill(BitWriter& w, int version, const Fill& f) {
    auto color = [&](Rgba c) { version >= 3 ? rgba(w, c) : rgb(w, c); };
    switch (f.kind) {
    case Fill::Kind::kSolid:
        w.u8(0x00);
        color(f.color);
        break;
    case Fill::Kind::kLinear:
    case Fill::Kind::kRadial:
    case Fill::Kind::kFocal:
        w.u8(f.kind == Fill::Kind::kLinear ? 0x10 : f.kind == Fill::Kind::kRadial ? 0x12 : 0x13);
        matrix(w, f.m);
        // The count sits in the low 4 bits of this byte and the high bits select spread and
        // interpolation modes, so up to 15 stops leave those modes at zero.
        w.u8(static_cast<uint8_t>(f.stops.size()));
        for (const auto& [ratio, c] : f.stops) {
            w.u8(ratio);
            color(c);
        }
        if (f.kind == Fill::Kind::kFocal)
            w.u16(static_cast<uint16_t>(static_cast<int16_t>(f.focal * 256)));
        break;
    case Fill::Kind::kBitmap:
        w.u8(f.clipped ? 0x41 : 0x40);
        w.u16(f.bitmapId);
        matrix(w, f.m);
        break;
    }
}

} // namespace

Bytes ShapeWriter::records(bool withStyles) const {
    BitWriter w;
    if (withStyles) {
        // One byte holds the count, and 255 announces a longer form in SWF, so a list must stay
        // below 255 entries.
        w.u8(static_cast<uint8_t>(fills_.size()));
        for (const Fill& f : fills_)
            writeFill(w, version_, f);
        w.u8(static_cast<uint8_t>(lines_.size()));
        for (const Line& l : lines_) {
            w.u16(l.width);
            if (version_ >= 4) {
                // Round caps and joins, no fill; then the no-scale flags both ways.
                w.u8(l.noScale ? 0x06 : 0x00);
                w.u8(0);
            }
            version_ >= 3 ? rgba(w, l.color) : rgb(w, l.color);
        }
    }
    // A glyph has no style table but still selects fill 1, hence one fill bit and no line bits.
    const unsigned fillBits = withStyles ? ubits(static_cast<uint32_t>(fills_.size())) : 1;
    const unsigned lineBits = withStyles ? ubits(static_cast<uint32_t>(lines_.size())) : 0;
    w.ub(fillBits, 4);
    w.ub(lineBits, 4);
    size_t i = 0;
    while (i < recs_.size()) {
        const Rec& r = recs_[i];
        if (r.kind <= 1) {
            // A style change and the move after it share one record.
            const Rec* st = r.kind == 0 ? &r : nullptr;
            const Rec* mv = r.kind == 1 ? &r : nullptr;
            // Advancing i here consumes the move, so the increment at the end of the loop steps
            // past both. A move that comes before a style gets its own record.
            if (st && i + 1 < recs_.size() && recs_[i + 1].kind == 1)
                mv = &recs_[++i];
            w.ub(0, 1);
            w.ub(0, 1); // new styles
            w.ub(st && lineBits ? 1 : 0, 1);
            // At least one of st and mv is set here, so the six flag bits are never all zero,
            // which would read as the end of the shape.
            w.ub(st ? 1 : 0, 1);
            w.ub(st ? 1 : 0, 1);
            w.ub(mv ? 1 : 0, 1);
            if (mv) {
                unsigned n = std::max(sbits(mv->a), sbits(mv->b));
                w.ub(n, 5);
                w.sb(mv->a, n);
                w.sb(mv->b, n);
            }
            if (st) {
                w.ub(static_cast<uint32_t>(st->a), fillBits);
                w.ub(static_cast<uint32_t>(st->b), fillBits);
                if (lineBits)
                    w.ub(static_cast<uint32_t>(st->c), lineBits);
            }
        } else if (r.kind == 2) {
            // The 4-bit field stores the width minus 2, which is why the width is at least 2 and
            // may be at most 17: steps must lie between -65536 and 65535. A step of 5055 needs 14
            // bits and stores 12.
            unsigned n = std::max({sbits(r.a), sbits(r.b), 2u});
            w.ub(1, 1);
            w.ub(1, 1);
            w.ub(n - 2, 4);
            w.ub(1, 1); // general line
            w.sb(r.a, n);
            w.sb(r.b, n);
        } else {
            unsigned n = std::max({sbits(r.a), sbits(r.b), sbits(r.c), sbits(r.d), 2u});
            w.ub(1, 1);
            w.ub(0, 1);
            w.ub(n - 2, 4);
            w.sb(r.a, n);
            w.sb(r.b, n);
            w.sb(r.c, n);
            w.sb(r.d, n);
        }
        ++i;
    }
    w.ub(0, 6); // end of shape
    return w.take();
}

Bytes ShapeWriter::defineShape(uint16_t id) const {
    BitWriter w;
    w.u16(id);
    rect(w, minX_, maxX_, minY_, maxY_);
    if (version_ == 4) {
        rect(w, minX_, maxX_, minY_, maxY_);
        w.u8(nonZero_ ? 0x04 : 0x00);
    }
    w.bytes(records(true));
    return w.take();
}

Bytes ShapeWriter::glyph() const {
    return records(false);
}

namespace {

Bytes placeObject(const Place& p, bool version3) {
    BitWriter w;
    // A reader finds the optional fields by these flags alone, so each condition must match the
    // one that writes its field below, in the same order. A bar moved in animate() has move and a
    // matrix: 1 + 4 = 5. Ratio uses -1 for absent because 0 is a valid ratio.
    uint8_t flags = (p.move ? 1 : 0) | (p.characterId ? 2 : 0) | (p.hasMatrix ? 4 : 0) |
                    (p.hasCxform ? 8 : 0) | (p.ratio >= 0 ? 16 : 0) | (p.clipDepth ? 64 : 0);
    w.u8(flags);
    if (version3)
        w.u8((p.filters.empty() ? 0 : 0x01) | (p.blendMode ? 0x02 : 0));
    w.u16(p.depth);
    if (p.characterId)
        w.u16(p.characterId);
    if (p.hasMatrix)
        matrix(w, p.m);
    if (p.hasCxform)
        cxform(w, p.mul, p.add);
    if (p.ratio >= 0)
        w.u16(static_cast<uint16_t>(p.ratio));
    if (p.clipDepth)
        w.u16(p.clipDepth);
    if (version3 && !p.filters.empty())
        w.bytes(p.filters);
    if (version3 && p.blendMode)
        w.u8(p.blendMode);
    return w.take();
}

} // namespace

Bytes placeObject2(const Place& p) {
    return placeObject(p, false);
}

Bytes placeObject3(const Place& p) {
    return placeObject(p, true);
}

Bytes deflate(const Bytes& raw) {
    // compressBound() gives the worst case, so the output cannot run out of room. compress2() then
    // replaces size with the length really used.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return {};
    z.resize(size);
    return z;
}

Bytes tag(uint16_t code, const Bytes& body) {
    BitWriter w;
    // The low 6 bits hold the length, and 0x3f there means that a 32-bit length follows, so a body
    // of exactly 63 bytes already needs the long form. An empty ShowFrame is 40 00.
    if (body.size() < 0x3f) {
        w.u16(static_cast<uint16_t>((code << 6) | body.size()));
    } else {
        w.u16(static_cast<uint16_t>((code << 6) | 0x3f));
        w.u32(static_cast<uint32_t>(body.size()));
    }
    w.bytes(body);
    return w.take();
}

MovieWriter::MovieWriter(int32_t widthTwips, int32_t heightTwips, double fps, uint8_t version)
    : w_(widthTwips), h_(heightTwips), fps_(fps), version_(version) {}

Bytes MovieWriter::finish(char compression) const {
    BitWriter hw;
    rect(hw, 0, w_, 0, h_);
    hw.u16(static_cast<uint16_t>(std::lround(fps_ * 256)));
    uint16_t frames = 0;
    // Count ShowFrame tags of the main timeline for the header.
    for (size_t i = 0; i + 1 < body_.size();) {
        // Steps from one tag header to the next over the whole body, so ShowFrame tags nested
        // inside a sprite are not counted. This relies on body_ holding complete tags, including
        // what append() was given.
        uint16_t head = static_cast<uint16_t>(body_[i] | (body_[i + 1] << 8));
        size_t len = head & 0x3f, skip = 2;
        if (len == 0x3f && i + 6 <= body_.size()) {
            len = body_[i + 2] | (body_[i + 3] << 8) | (body_[i + 4] << 16) |
                  (size_t{body_[i + 5]} << 24);
            skip = 6;
        }
        if ((head >> 6) == 1)
            ++frames;
        i += skip + len;
    }
    hw.u16(frames);
    Bytes body = hw.take();
    body.insert(body.end(), body_.begin(), body_.end());
    body.push_back(0);
    body.push_back(0); // End
    Bytes out = {static_cast<uint8_t>(compression), 'W', 'S', version_};
    // The length counts the 8 header bytes and the body before compression, whichever compression
    // is chosen.
    const uint32_t total = static_cast<uint32_t>(body.size() + 8);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(total >> (8 * i)));
    if (compression == 'C') {
        const Bytes z = deflate(body);
        if (z.empty())
            return {};
        out.insert(out.end(), z.begin(), z.end());
    } else if (compression == 'Z') {
        lzma_options_lzma opt;
        lzma_lzma_preset(&opt, 6);
        lzma_stream ls = LZMA_STREAM_INIT;
        if (lzma_alone_encoder(&ls, &opt) != LZMA_OK)
            return {};
        // The encoder gets a single call with all input and LZMA_FINISH, so the whole stream must
        // fit in this buffer; any result but LZMA_STREAM_END is a failure.
        Bytes z(body.size() * 2 + 1024);
        ls.next_in = body.data();
        ls.avail_in = body.size();
        ls.next_out = z.data();
        ls.avail_out = z.size();
        const lzma_ret rc = lzma_code(&ls, LZMA_FINISH);
        if (rc != LZMA_STREAM_END) {
            lzma_end(&ls);
            return {};
        }
        z.resize(z.size() - ls.avail_out);
        lzma_end(&ls);
        // .lzma header: 5 property bytes and an 8-byte size; SWF keeps the
        // properties after its own 4-byte compressed length.
        const uint32_t clen = static_cast<uint32_t>(z.size() - 13);
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(clen >> (8 * i)));
        out.insert(out.end(), z.begin(), z.begin() + 5);
        out.insert(out.end(), z.begin() + 13, z.end());
    } else {
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

bool writeFile(const std::string& path, const Bytes& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // Empty data gives an empty file and counts as success. fclose() runs before ok is looked at,
    // so the file is closed after a failed write too, and an error while flushing is still
    // reported.
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace swfw
