/*
 * Reads the small bit-packed records the tag parsers share: edge moves, rectangles, matrices,
 * colour transforms and colours. Rectangles, matrices and transforms align to a byte before and
 * after their fields; an edge move does not, since it sits inside a run of shape bits.
 */
#include "platform/flash/parse_internal.h"

namespace swf::detail {

EdgeDelta readStraightEdge(BitReader& r, unsigned bits) {
    EdgeDelta d;
    if (r.flag()) {
        d.dx = r.sb(bits);
        d.dy = r.sb(bits);
    } else if (r.flag()) {
        d.dy = r.sb(bits);
    } else {
        d.dx = r.sb(bits);
    }
    return d;
}

Rect readRect(BitReader& r) {
    r.align();
    unsigned n = r.ub(5);
    Rect rc;
    rc.xMin = r.sb(n);
    rc.xMax = r.sb(n);
    rc.yMin = r.sb(n);
    rc.yMax = r.sb(n);
    r.align();
    return rc;
}

Matrix readMatrix(BitReader& r) {
    r.align();
    Matrix m;
    // A pair whose flag is clear keeps Matrix's defaults; the translation has no flag and is read
    // every time.
    if (r.flag()) {
        unsigned n = r.ub(5);
        m.a = r.fb(n);
        m.d = r.fb(n);
    }
    if (r.flag()) {
        unsigned n = r.ub(5);
        m.b = r.fb(n);
        m.c = r.fb(n);
    }
    unsigned n = r.ub(5);
    m.tx = r.sb(n);
    m.ty = r.sb(n);
    r.align();
    return m;
}

ColorTransform readCxform(BitReader& r, bool withAlpha) {
    r.align();
    ColorTransform cx;
    // The add flag comes first, yet the multipliers are stored before the addends.
    bool hasAdd = r.flag();
    bool hasMul = r.flag();
    unsigned n = r.ub(4);
    const int channels = withAlpha ? 4 : 3;
    if (hasMul)
        for (int i = 0; i < channels; ++i)
            cx.mul[i] = static_cast<int16_t>(r.sb(n));
    if (hasAdd)
        for (int i = 0; i < channels; ++i)
            cx.add[i] = static_cast<int16_t>(r.sb(n));
    r.align();
    return cx;
}

// Leaves alpha at Rgba's default, which readRgba then overwrites.
Rgba readRgb(BitReader& r) {
    Rgba c;
    c.r = r.u8();
    c.g = r.u8();
    c.b = r.u8();
    return c;
}

Rgba readRgba(BitReader& r) {
    Rgba c = readRgb(r);
    c.a = r.u8();
    return c;
}

} // namespace swf::detail
