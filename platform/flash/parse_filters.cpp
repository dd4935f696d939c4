/*
 * Reads a counted list of filters into Filter records. Each id byte selects a layout, and every
 * field must be consumed, even one that is dropped, because the next filter starts right where
 * this one ends. Bad ids and a spent budget both fail the reader, whose state is the result.
 */
#include "platform/flash/parse_internal.h"

#include <cstring>

namespace swf::detail {
namespace {

// Signed 16.16 fixed point: 0x00018000 gives 98304 / 65536 = 1.5.
double fixed(BitReader& r) {
    return static_cast<int32_t>(r.u32()) / 65536.0;
}

float float32(BitReader& r) {
    const uint32_t bits = r.u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The blur, offset and strength fields that shadows, glows and bevels share,
// then their flag byte, whose low bits count the passes.
void readShadowTail(BitReader& r, Filter& f, bool withOffset, unsigned passBits) {
    f.blurX = fixed(r);
    f.blurY = fixed(r);
    if (withOffset) {
        f.angle = fixed(r);
        f.distance = fixed(r);
    }
    f.strength = r.s16() / 256.0;
    f.inner = r.flag();
    f.knockout = r.flag();
    r.flag(); // composite source: always, as Flash Player draws it
    // Only the four-bit pass count leaves room for this flag; either way the flags and count fill
    // one byte, 3 + 5 or 3 + 1 + 4 bits.
    if (passBits == 4)
        f.onTop = r.flag();
    f.passes = static_cast<uint8_t>(r.ub(passBits));
    r.align();
}

} // namespace

bool readFilters(BitReader& r, Budget& budget, std::vector<Filter>& out) {
    const unsigned count = r.u8();
    for (unsigned i = 0; i < count && r.ok(); ++i) {
        Filter f;
        const uint8_t id = r.u8();
        // A filter's length follows from its kind, so after an unknown id the next filter cannot
        // be found.
        if (id > static_cast<uint8_t>(Filter::Kind::kGradientBevel)) {
            r.fail();
            break;
        }
        f.kind = static_cast<Filter::Kind>(id);
        switch (f.kind) {
        case Filter::Kind::kDropShadow:
            f.color = readRgba(r);
            readShadowTail(r, f, true, 5);
            break;
        case Filter::Kind::kBlur:
            f.blurX = fixed(r);
            f.blurY = fixed(r);
            f.passes = static_cast<uint8_t>(r.ub(5));
            r.align();
            break;
        case Filter::Kind::kGlow:
            f.color = readRgba(r);
            readShadowTail(r, f, false, 5);
            break;
        case Filter::Kind::kBevel:
            f.color = readRgba(r); // shadow
            f.highlight = readRgba(r);
            readShadowTail(r, f, true, 4);
            break;
        case Filter::Kind::kGradientGlow:
        case Filter::Kind::kGradientBevel: {
            // Drawn as the plain filter with the gradient's outer colours.
            const unsigned colours = r.u8();
            for (unsigned c = 0; c < colours && r.ok(); ++c) {
                const Rgba rgba = readRgba(r);
                // The first colour ends up in highlight and the last in color; a single colour
                // fills both.
                if (c == 0)
                    f.highlight = rgba;
                f.color = rgba;
            }
            for (unsigned c = 0; c < colours; ++c)
                r.u8(); // ratios
            readShadowTail(r, f, true, 4);
            break;
        }
        case Filter::Kind::kConvolution: {
            // Only the kind is kept. A 3 by 3 matrix skips 8 + 36 + 4 + 1 = 49 bytes.
            const unsigned cells = unsigned{r.u8()} * r.u8();
            r.skip(8 + size_t{cells} * 4 + 4 + 1); // divisor, bias, matrix, colour, flags
            break;
        }
        case Filter::Kind::kColorMatrix:
            for (float& v : f.matrix)
                v = float32(r);
            break;
        }
        // Filters appended before a failure stay in `out`.
        if (r.ok() && !budget.push(out, f))
            r.fail();
    }
    return r.ok();
}

} // namespace swf::detail
