/*
 * Reads a morph shape and builds the plain shape for a given moment of it. Reading takes fills and
 * lines as start and end pairs, then the start records, then the end records from their own
 * offset, and pairEnds merges the two record lists into one. Each start record then carries its
 * end counterpart, so morphAt needs only one pass: it mixes the styles, then replays the mixed
 * records through a ShapeBuilder. Coordinates are absolute by then, which lets each point be mixed
 * by itself.
 */
#include "platform/flash/parse_internal.h"

#include "platform/flash/limits.h"
#include "platform/flash/shape_builder.h"

#include <algorithm>

namespace swf::detail {
namespace {

// Fills `s` and `e` from one record. Kind, spread, bitmap and its flags are stored once and set on
// both, so mixFill can take them from the start alone.
bool readMorphFill(BitReader& r, Budget& budget, FillStyle& s, FillStyle& e) {
    uint8_t type = r.u8();
    switch (type) {
    case 0x00:
        s.kind = e.kind = FillStyle::Kind::kSolid;
        s.color = readRgba(r);
        e.color = readRgba(r);
        break;
    case 0x10:
    case 0x12:
    case 0x13: {
        s.kind = e.kind = type == 0x10   ? FillStyle::Kind::kLinear
                          : type == 0x12 ? FillStyle::Kind::kRadial
                                         : FillStyle::Kind::kFocal;
        s.matrix = readMatrix(r);
        e.matrix = readMatrix(r);
        // Spread sits in the top two bits, the colour space in the next two, the stop count in the
        // low four: 0x52 gives spread 1, linearRgb true and 2 stops.
        uint8_t head = r.u8();
        s.spread = e.spread = (head >> 6) & 3;
        s.linearRgb = e.linearRgb = ((head >> 4) & 3) == 1;
        for (unsigned i = 0; i < (head & 15u) && r.ok(); ++i) {
            GradientStop a, b;
            a.ratio = r.u8();
            a.color = readRgba(r);
            b.ratio = r.u8();
            b.color = readRgba(r);
            // Both lists grow together, so stop i of one matches stop i of the other; a refused
            // push fails the whole fill.
            if (!budget.push(s.stops, a) || !budget.push(e.stops, b))
                r.fail();
        }
        if (type == 0x13) {
            s.focal = std::clamp(r.s16() / 256.0, -1.0, 1.0);
            e.focal = std::clamp(r.s16() / 256.0, -1.0, 1.0);
        }
        break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        s.kind = e.kind = FillStyle::Kind::kBitmap;
        s.bitmapId = e.bitmapId = r.u16();
        s.matrix = readMatrix(r);
        e.matrix = readMatrix(r);
        // 0x40 repeats and smooths, 0x41 only smooths, 0x42 only repeats, 0x43 does neither.
        s.repeat = e.repeat = type == 0x40 || type == 0x42;
        s.smooth = e.smooth = type == 0x40 || type == 0x41;
        break;
    default:
        r.fail();
    }
    return r.ok();
}

// One byte, with 0xff as an escape to a 16-bit count: a byte of 254 means 254 itself.
uint32_t readCount(BitReader& r) {
    uint32_t n = r.u8();
    return n == 0xff ? r.u16() : n;
}

// Reads shape records into absolute coordinates; end shapes only move and draw.
void readRecords(BitReader& r, Budget& budget, std::vector<MorphRecord>& out) {
    r.align();
    // These widths hold for the whole list, as no new styles can change them.
    unsigned fillBits = r.ub(4), lineBits = r.ub(4);
    int64_t x = 0, y = 0;
    while (r.ok()) {
        MorphRecord rec;
        if (!r.flag()) {
            uint32_t flags = r.ub(5);
            if (flags == 0 || (flags & 16))
                break; // new styles have no place in a morph shape
            rec.kind = MorphRecord::Kind::kStyle;
            if (flags & 1) {
                unsigned n = r.ub(5);
                // A move is absolute, so it replaces the position, where edges add to it.
                x = r.sb(n);
                y = r.sb(n);
                rec.changes |= 1;
            }
            if (flags & 2) {
                rec.fill0 = r.ub(fillBits);
                rec.changes |= 2;
            }
            if (flags & 4) {
                rec.fill1 = r.ub(fillBits);
                rec.changes |= 4;
            }
            if (flags & 8) {
                rec.line = r.ub(lineBits);
                rec.changes |= 8;
            }
            rec.start.x = clampCoord(x);
            rec.start.y = clampCoord(y);
        } else {
            // The count lives in the budget and so runs on across shapes. Stopping here does not
            // fail the reader; the records read so far are kept.
            if (++budget.pathCommands > limits::kMaxPathCommands || budget.spent())
                break;
            rec.kind = MorphRecord::Kind::kEdge;
            bool straight = r.flag();
            // The four stored bits give widths from 2 to 17.
            unsigned n = r.ub(4) + 2;
            if (straight) {
                const auto [dx, dy] = readStraightEdge(r, n);
                rec.start.op = PathCmd::Op::kLine;
                // A line gets a control point at its midpoint so that it can be paired with a
                // curve: from (0, 0) by (100, 40) it is (50, 20).
                rec.start.cx = clampCoord(x + dx / 2);
                rec.start.cy = clampCoord(y + dy / 2);
                x = clampCoord(x + dx);
                y = clampCoord(y + dy);
            } else {
                // The control point is relative to the current position, the end point to the
                // control point, so the four reads must stay in this order.
                int64_t cx = clampCoord(x + r.sb(n)), cy = clampCoord(y + r.sb(n));
                x = clampCoord(cx + r.sb(n));
                y = clampCoord(cy + r.sb(n));
                rec.start.op = PathCmd::Op::kCurve;
                rec.start.cx = static_cast<int32_t>(cx);
                rec.start.cy = static_cast<int32_t>(cy);
            }
            rec.start.x = static_cast<int32_t>(x);
            rec.start.y = static_cast<int32_t>(y);
        }
        if (r.ok() && !budget.push(out, rec))
            break;
    }
}

// Truncates towards zero; t = 0 gives `a` and t = 1 gives `b`.
int32_t mix(int32_t a, int32_t b, double t) {
    return static_cast<int32_t>(a + (b - a) * t);
}
// The difference is taken as int, so it may be negative: 200 to 100 at 0.5 gives 150. The result
// stays in a byte only while t is within 0 to 1, which morphAt sees to.
uint8_t mix8(uint8_t a, uint8_t b, double t) {
    return static_cast<uint8_t>(a + (b - a) * t);
}
double mixd(double a, double b, double t) {
    return a + (b - a) * t;
}

Rgba mixColor(Rgba a, Rgba b, double t) {
    return {mix8(a.r, b.r, t), mix8(a.g, b.g, t), mix8(a.b, b.b, t), mix8(a.a, b.a, t)};
}

// Starts from a copy of `a`, so whatever is not mixed below keeps its start value, as do stops
// beyond the end of `b`'s list.
FillStyle mixFill(const FillStyle& a, const FillStyle& b, double t) {
    FillStyle f = a;
    f.color = mixColor(a.color, b.color, t);
    f.matrix = {mixd(a.matrix.a, b.matrix.a, t),   mixd(a.matrix.b, b.matrix.b, t),
                mixd(a.matrix.c, b.matrix.c, t),   mixd(a.matrix.d, b.matrix.d, t),
                mixd(a.matrix.tx, b.matrix.tx, t), mixd(a.matrix.ty, b.matrix.ty, t)};
    f.focal = mixd(a.focal, b.focal, t);
    for (size_t i = 0; i < f.stops.size() && i < b.stops.size(); ++i) {
        f.stops[i].ratio = mix8(a.stops[i].ratio, b.stops[i].ratio, t);
        f.stops[i].color = mixColor(a.stops[i].color, b.stops[i].color, t);
    }
    return f;
}

// One line style at its start and its end; version 2 adds caps, joins and a fill.
void readMorphLine(BitReader& r, int morphVersion, Budget& budget, LineStyle& s, LineStyle& e) {
    s.width = r.u16();
    e.width = r.u16();
    if (morphVersion != 2) {
        s.color = readRgba(r);
        e.color = readRgba(r);
        return;
    }
    s.startCap = static_cast<uint8_t>(r.ub(2));
    s.join = static_cast<uint8_t>(r.ub(2));
    s.hasFill = r.flag();
    s.noHScale = r.flag();
    s.noVScale = r.flag();
    // The fields from startCap to endCap add up to 16 bits, so these seven must be consumed for
    // the reads after them to begin on a byte.
    r.ub(7); // pixel hinting, reserved, no-close
    s.endCap = static_cast<uint8_t>(r.ub(2));
    if (s.join == 2)
        s.miterLimit = r.u16() / 256.0;
    // The stroke's form is stored once for both ends; only width, colour and fill differ.
    e.startCap = s.startCap;
    e.endCap = s.endCap;
    e.join = s.join;
    e.noHScale = s.noHScale;
    e.noVScale = s.noVScale;
    e.miterLimit = s.miterLimit;
    if (s.hasFill) {
        readMorphFill(r, budget, s.fill, e.fill);
        s.color = s.fill.color;
        e.color = e.fill.color;
        // A solid fill is reduced to the plain colour copied above, leaving hasFill for gradients
        // and bitmaps.
        s.hasFill = e.hasFill = s.fill.kind != FillStyle::Kind::kSolid;
    } else {
        s.color = readRgba(r);
        e.color = readRgba(r);
    }
}

// Pairs each start record with its end counterpart; the end shape only moves
// and draws, so its style records carry nothing but a move target.
void pairEnds(std::vector<MorphRecord>& records, const std::vector<MorphRecord>& ends) {
    size_t j = 0;
    // The end shape's current position, used when a start move has no end move of its own.
    int32_t ex = 0, ey = 0;
    for (auto& rec : records) {
        if (rec.kind == MorphRecord::Kind::kStyle) {
            // A start style record uses up at most one end style record, and none if the end list
            // is at an edge.
            if (j < ends.size() && ends[j].kind == MorphRecord::Kind::kStyle) {
                if (ends[j].changes & 1) {
                    ex = ends[j].start.x;
                    ey = ends[j].start.y;
                }
                ++j;
            }
            rec.end = rec.start;
            rec.end.x = ex;
            rec.end.y = ey;
            // Without a move the point is not used by morphAt, so the end just mirrors the start.
            if (!(rec.changes & 1))
                rec.end = rec.start;
            continue;
        }
        // End style records without a start counterpart are passed over, but their moves still
        // count, so edges pair with edges.
        while (j < ends.size() && ends[j].kind == MorphRecord::Kind::kStyle) {
            if (ends[j].changes & 1) {
                ex = ends[j].start.x;
                ey = ends[j].start.y;
            }
            ++j;
        }
        if (j < ends.size()) {
            rec.end = ends[j].start;
            ex = rec.end.x;
            ey = rec.end.y;
            ++j;
        } else {
            // When the end shape has fewer edges, the leftover ones stay where they start.
            rec.end = rec.start;
        }
        // Both sides must agree, since morphAt looks at the start's op alone.
        if (rec.end.op != rec.start.op)
            rec.start.op = rec.end.op =
                PathCmd::Op::kCurve; // a line's control sits at its midpoint
    }
}

} // namespace

bool readMorphShape(BitReader& r, int morphVersion, Budget& budget, MorphShape& out) {
    // Start and end bounds are read only to get past them; version 2 adds a second pair and a
    // byte.
    readRect(r);
    readRect(r);
    if (morphVersion == 2) {
        readRect(r);
        readRect(r);
        r.u8();
    }
    uint32_t offset = r.u32();
    // The offset counts from just after its own field, so this must be worked out before anything
    // more is read.
    const size_t endEdgesAt = r.pos() + offset;
    uint32_t fills = readCount(r);
    for (uint32_t i = 0; i < fills && r.ok(); ++i) {
        FillStyle s, e;
        // A failed fill is not pushed; it ends the loop through r.ok() and is reported after the
        // lines.
        if (readMorphFill(r, budget, s, e) && (!budget.push(out.startFills, std::move(s)) ||
                                               !budget.push(out.endFills, std::move(e))))
            return false;
    }
    uint32_t lines = readCount(r);
    for (uint32_t i = 0; i < lines && r.ok(); ++i) {
        LineStyle s, e;
        readMorphLine(r, morphVersion, budget, s, e);
        if (!budget.push(out.startLines, std::move(s)) || !budget.push(out.endLines, std::move(e)))
            return false;
    }
    if (!r.ok())
        return false;
    readRecords(r, budget, out.records);
    // With no end shape inside the data nothing is paired, and success rests on having start
    // records.
    if (endEdgesAt >= r.size())
        return !out.records.empty();
    // Stepping back by the position gives the start of the data. The end shape has its own reader,
    // so a failure there leaves `r` alone and the shape is still accepted, with pairEnds covering
    // the missing edges.
    BitReader er(r.here() - r.pos() + endEdgesAt, r.size() - endEdgesAt);
    std::vector<MorphRecord> ends;
    // Remembered so that exactly the storage `ends` takes can be given back; the path commands it
    // adds stay counted.
    const size_t taken = budget.recordBytes();
    readRecords(er, budget, ends);
    pairEnds(out.records, ends);
    budget.give(budget.recordBytes() - taken); // the end records live on in the pairs
    return true;
}

Shape morphAt(const MorphShape& m, double t) {
    t = std::clamp(t, 0.0, 1.0);
    Shape out;
    for (size_t i = 0; i < m.startFills.size() && i < m.endFills.size(); ++i)
        out.fills.push_back(mixFill(m.startFills[i], m.endFills[i], t));
    for (size_t i = 0; i < m.startLines.size() && i < m.endLines.size(); ++i) {
        LineStyle l = m.startLines[i];
        l.width = static_cast<uint16_t>(mix(m.startLines[i].width, m.endLines[i].width, t));
        l.color = mixColor(m.startLines[i].color, m.endLines[i].color, t);
        if (l.hasFill)
            l.fill = mixFill(m.startLines[i].fill, m.endLines[i].fill, t);
        out.lines.push_back(l);
    }
    // Style indices count from 1 and 0 means none, so an index equal to the size is valid: with
    // two fills, 2 is kept and 3 becomes 0.
    const uint32_t nf = static_cast<uint32_t>(out.fills.size());
    const uint32_t nl = static_cast<uint32_t>(out.lines.size());
    ShapeBuilder b(out);
    // A style record names only what changes, so the current three are kept here and handed over
    // together.
    uint32_t f0 = 0, f1 = 0, ln = 0;
    for (const auto& rec : m.records) {
        if (rec.kind == MorphRecord::Kind::kStyle) {
            if (rec.changes & 1)
                b.moveTo(mix(rec.start.x, rec.end.x, t), mix(rec.start.y, rec.end.y, t));
            if (rec.changes & 2)
                f0 = rec.fill0 <= nf ? rec.fill0 : 0;
            if (rec.changes & 4)
                f1 = rec.fill1 <= nf ? rec.fill1 : 0;
            if (rec.changes & 8)
                ln = rec.line <= nl ? rec.line : 0;
            b.setStyles(f0, f1, ln);
        } else {
            b.edge(rec.start.op == PathCmd::Op::kCurve, mix(rec.start.cx, rec.end.cx, t),
                   mix(rec.start.cy, rec.end.cy, t), mix(rec.start.x, rec.end.x, t),
                   mix(rec.start.y, rec.end.y, t));
        }
    }
    b.flushLayer();
    return out;
}

} // namespace swf::detail

namespace swf {
// Entry point outside detail; `t` beyond 0 to 1 is clamped by the function it forwards to.
Shape morphAt(const MorphShape& m, double t) {
    return detail::morphAt(m, t);
}
} // namespace swf
