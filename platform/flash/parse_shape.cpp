/*
 * Decodes SWF shape data: first the fill and line style lists, then a bit-packed record stream
 * that moves a pen, picks styles and draws edges into a ShapeBuilder. readShape drives the rest
 * for both shape tags and font glyphs, and withStyles tells the two apart. The BitReader carries
 * failure: a spent budget or an unknown fill type calls r.fail(), the loops test r.ok() and stop,
 * and the caller sees false. Bits are taken strictly in stream order, so a field that isn't used
 * still has to be read.
 */
#include "platform/flash/parse_internal.h"

#include "platform/flash/limits.h"
#include "platform/flash/shape_builder.h"

#include <algorithm>

namespace swf::detail {
namespace {

// The two modes and the count share one byte (2 + 2 + 4 bits), so a gradient has at most 15 stops.
bool readGradient(BitReader& r, int shapeVersion, Budget& budget, FillStyle& f) {
    f.spread = static_cast<uint8_t>(r.ub(2));
    f.linearRgb = r.ub(2) == 1;
    unsigned count = r.ub(4);
    for (unsigned i = 0; i < count && r.ok(); ++i) {
        GradientStop s;
        s.ratio = r.u8();
        s.color = shapeVersion >= 3 ? readRgba(r) : readRgb(r);
        if (!budget.push(f.stops, s))
            r.fail();
    }
    return r.ok();
}

bool readLineStyles(BitReader& r, int shapeVersion, Budget& budget, std::vector<LineStyle>& out) {
    r.align();
    uint32_t count = r.u8();
    // A count byte of 255 announces a 16-bit count, but only from shape version 2 on; in version 1
    // it simply means 255 styles.
    if (count == 0xff && shapeVersion >= 2)
        count = r.u16();
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        LineStyle ls;
        ls.width = r.u16();
        if (shapeVersion >= 4) {
            ls.startCap = static_cast<uint8_t>(r.ub(2));
            ls.join = static_cast<uint8_t>(r.ub(2));
            ls.hasFill = r.flag();
            ls.noHScale = r.flag();
            ls.noVScale = r.flag();
            // The dropped bits must still be read: 2+2+1+1+1+1+5+1+2 makes 16, so what follows
            // begins on a byte boundary.
            r.ub(1); // pixel hinting
            r.ub(5);
            r.ub(1); // no-close
            ls.endCap = static_cast<uint8_t>(r.ub(2));
            // Only join 2 carries a miter limit, in 8.8 fixed point: 0x0300 / 256 gives 3.0.
            if (ls.join == 2)
                ls.miterLimit = r.u16() / 256.0;
            if (ls.hasFill) {
                if (!readFillStyle(r, shapeVersion, budget, ls.fill))
                    return false;
                // A filled line has no colour of its own in the data, so it takes its fill's.
                ls.color = ls.fill.color;
            } else {
                ls.color = readRgba(r);
            }
        } else {
            ls.color = shapeVersion >= 3 ? readRgba(r) : readRgb(r);
        }
        // A line style cut off part-way is not added.
        if (r.ok() && !budget.push(out, std::move(ls)))
            r.fail();
    }
    return r.ok() && out.size() <= limits::kMaxStyles;
}

} // namespace

// Returns the reader's state, so a failure inside readGradient is reported although its result is
// not looked at.
bool readFillStyle(BitReader& r, int shapeVersion, Budget& budget, FillStyle& f) {
    uint8_t type = r.u8();
    switch (type) {
    case 0x00:
        f.kind = FillStyle::Kind::kSolid;
        f.color = shapeVersion >= 3 ? readRgba(r) : readRgb(r);
        break;
    case 0x10:
    case 0x12:
    case 0x13:
        f.kind = type == 0x10   ? FillStyle::Kind::kLinear
                 : type == 0x12 ? FillStyle::Kind::kRadial
                                : FillStyle::Kind::kFocal;
        f.matrix = readMatrix(r);
        readGradient(r, shapeVersion, budget, f);
        // 8.8 fixed point held to -1..1: 128 gives 0.5, while 384 would give 1.5 and becomes 1.0.
        if (type == 0x13)
            f.focal = std::clamp(r.s16() / 256.0, -1.0, 1.0);
        // readLineStyles uses this first stop as the colour of a line with a gradient fill.
        if (!f.stops.empty())
            f.color = f.stops.front().color;
        break;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        f.kind = FillStyle::Kind::kBitmap;
        f.bitmapId = r.u16();
        f.matrix = readMatrix(r);
        // 0x40 repeats and smooths, 0x41 only smooths, 0x42 only repeats, 0x43 does neither.
        f.repeat = type == 0x40 || type == 0x42;
        f.smooth = type == 0x40 || type == 0x41;
        break;
    default:
        // The length of an unknown fill can't be told, so nothing after it could be located.
        r.fail();
    }
    return r.ok();
}

// Appends to out, so when a shape brings several lists the size checked at the end is the total so
// far.
bool readFillStyles(BitReader& r, int shapeVersion, Budget& budget, std::vector<FillStyle>& out) {
    r.align();
    uint32_t count = r.u8();
    if (count == 0xff && shapeVersion >= 2)
        count = r.u16();
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        FillStyle f;
        if (readFillStyle(r, shapeVersion, budget, f) && !budget.push(out, std::move(f)))
            r.fail();
    }
    return r.ok() && out.size() <= limits::kMaxStyles;
}

// On broken data the result is false, yet out keeps the edges read before the break, and callers
// use them. Style lists grow in place, with fillBase and lineBase marking where the current ones
// begin. The pen is kept in 64 bits so that adding a delta can't overflow before it is clamped.
bool readShape(BitReader& r, int shapeVersion, bool withStyles, Budget& budget, Shape& out) {
    uint32_t fillBase = 0, lineBase = 0;
    uint32_t fillCount = 0, lineCount = 0;
    if (withStyles) {
        if (!readFillStyles(r, shapeVersion, budget, out.fills) ||
            !readLineStyles(r, shapeVersion, budget, out.lines))
            return false;
        fillCount = static_cast<uint32_t>(out.fills.size());
        lineCount = static_cast<uint32_t>(out.lines.size());
    } else {
        // A glyph: its one fill is the text colour, filled in when drawn.
        if (!budget.push(out.fills, FillStyle()))
            return false;
        // lineCount stays 0, so a line index in a glyph maps to no line.
        fillCount = 1;
    }
    r.align();
    unsigned fillBits = r.ub(4), lineBits = r.ub(4);
    ShapeBuilder builder(out, &budget);
    int64_t x = 0, y = 0;
    uint32_t fill0 = 0, fill1 = 0, line = 0;
    // Stream indexes count from 1 within the current list, with 0 for no style; the builder gets
    // them counted from 1 over the whole vector. With base 3 and count 2, local 2 becomes 5, and
    // local 3 is out of range and becomes 0.
    auto global = [](uint32_t local, uint32_t base, uint32_t count) {
        return local >= 1 && local <= count ? base + local : 0;
    };
    while (r.ok()) {
        if (!r.flag()) {
            uint32_t flags = r.ub(5);
            if (flags == 0)
                break; // end of shape
            if (flags & 1) {
                // A move gives an absolute position, unlike the edges, which give deltas.
                unsigned n = r.ub(5);
                x = r.sb(n);
                y = r.sb(n);
                builder.moveTo(clampCoord(x), clampCoord(y));
            }
            if (flags & 2)
                fill0 = global(r.ub(fillBits), fillBase, fillCount);
            if (flags & 4)
                fill1 = global(r.ub(fillBits), fillBase, fillCount);
            if (flags & 8)
                line = global(r.ub(lineBits), lineBase, lineCount);
            if ((flags & 16) && withStyles && shapeVersion >= 2) {
                // The paths gathered so far use the earlier styles, so their layer is finished
                // before the bases move on.
                builder.flushLayer();
                fillBase = static_cast<uint32_t>(out.fills.size());
                lineBase = static_cast<uint32_t>(out.lines.size());
                if (!readFillStyles(r, shapeVersion, budget, out.fills) ||
                    !readLineStyles(r, shapeVersion, budget, out.lines))
                    break;
                // Counts the new entries alone: 3 old fills and 2 new ones give base 3 and count
                // 2.
                fillCount = static_cast<uint32_t>(out.fills.size()) - fillBase;
                lineCount = static_cast<uint32_t>(out.lines.size()) - lineBase;
                // The index widths are sent anew with each pair of lists.
                fillBits = r.ub(4);
                lineBits = r.ub(4);
                fill0 = fill1 = line = 0;
            }
            builder.setStyles(fill0, fill1, line);
            continue;
        }
        // The command count lives in the budget, not in this call, so shapes that share a budget
        // share the cap.
        if (++budget.pathCommands > limits::kMaxPathCommands || budget.spent()) {
            r.fail();
            break;
        }
        bool straight = r.flag();
        // Four bits plus 2 allow deltas of 2 to 17 bits.
        unsigned n = r.ub(4) + 2;
        if (straight) {
            const auto [dx, dy] = readStraightEdge(r, n);
            // Deltas cut off by the end of the data would draw a false edge, so stop before the
            // builder sees them.
            if (!r.ok())
                break;
            x = clampCoord(x + dx);
            y = clampCoord(y + dy);
            builder.edge(false, 0, 0, static_cast<int32_t>(x), static_cast<int32_t>(y));
        } else {
            // The control point is relative to the pen, the end point to the control point: from
            // (100, 100), deltas (50, 0) and (0, 50) give control (150, 100) and end (150, 150).
            int64_t cx = clampCoord(x + r.sb(n));
            int64_t cy = clampCoord(y + r.sb(n));
            int64_t ax = clampCoord(cx + r.sb(n));
            int64_t ay = clampCoord(cy + r.sb(n));
            if (!r.ok())
                break;
            builder.edge(true, static_cast<int32_t>(cx), static_cast<int32_t>(cy),
                         static_cast<int32_t>(ax), static_cast<int32_t>(ay));
            x = ax;
            y = ay;
        }
    }
    // Reached after a failure in the loop too, so the open layer isn't lost.
    builder.flushLayer();
    return r.ok();
}

} // namespace swf::detail
