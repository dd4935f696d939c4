/*
 * Decodes fonts, static text and editable text fields from the data that follows a tag's id. A
 * font's codes and advances are matched to its glyphs by position, so a table that comes out
 * incomplete is emptied rather than kept with gaps. Glyph outlines go through readShape, the same
 * decoder that shape tags use, but without styles. Text runs hold glyph indexes into a font, not
 * characters, while an editable field holds a string.
 */
#include "platform/flash/parse_internal.h"

#include <algorithm>

namespace swf::detail {

// tagEnd is a position counted from the same start as r.pos(). Glyph offsets are relative to base,
// the start of the offset table, so base is taken before the table is read. A header or offset
// table that breaks off gives false; damaged glyphs or codes only leave a font with less in it.
bool readFont(BitReader& r, size_t tagEnd, int fontVersion, Budget& budget, Font& out) {
    const uint8_t* base;
    size_t tableSize;
    std::vector<uint32_t> offsets;
    if (fontVersion == 1) {
        base = r.here();
        tableSize = tagEnd - r.pos();
        uint32_t first = r.u16();
        // Version 1 has no glyph count. The first glyph starts right after the table of 16-bit
        // offsets, so its offset gives the table's size: 8 means 4 glyphs. The end of the data is
        // added below as the end of the last glyph.
        uint32_t count = first / 2;
        offsets.push_back(first);
        for (uint32_t i = 1; i < count && r.ok(); ++i)
            offsets.push_back(r.u16());
        offsets.push_back(static_cast<uint32_t>(tableSize));
    } else {
        uint8_t flags = r.u8();
        const bool wide = flags & 0x08, wideCodes = flags & 0x04, layout = flags & 0x80;
        r.u8(); // language
        const uint8_t nameLen = r.u8();
        for (uint8_t i = 0; i < nameLen && r.ok(); ++i)
            out.name += static_cast<char>(r.u8());
        while (!out.name.empty() && out.name.back() == '\0')
            out.name.pop_back();
        out.bold = flags & 0x01;
        out.italic = flags & 0x02;
        uint32_t count = r.u16();
        base = r.here();
        if (!r.ok() || r.pos() > tagEnd)
            return false;
        tableSize = tagEnd - r.pos();
        // One entry more than there are glyphs: the last is the code table's offset and also where
        // the last glyph ends.
        for (uint32_t i = 0; i <= count && r.ok(); ++i)
            offsets.push_back(wide ? r.u32() : r.u16());
        // Version 3 coordinates are 20 times finer than a 1024-unit em square.
        if (fontVersion == 3)
            out.unitsPerEm = 1024.0 * 20;
        // The codes get a reader of their own, so a broken table fails t and not r, and the glyphs
        // stay usable.
        if (r.ok() && count > 0 && offsets.back() <= tableSize) {
            // Code table, then the layout, after the glyphs.
            BitReader t(base + offsets.back(), tableSize - offsets.back());
            for (uint32_t i = 0; i < count && t.ok(); ++i)
                if (!budget.push(out.codes, static_cast<uint16_t>(wideCodes ? t.u16() : t.u8())))
                    t.fail();
            if (layout) {
                out.ascent = t.u16();
                out.descent = t.u16();
                // The leading, read only to reach the advances.
                t.s16();
                for (uint32_t i = 0; i < count && t.ok(); ++i)
                    if (!budget.push(out.advances, t.s16()))
                        t.fail();
                if (!t.ok())
                    out.advances.clear();
            }
            if (out.codes.size() != count)
                out.codes.clear();
        }
    }
    if (!r.ok())
        return false;
    // A glyph runs to the start of the next, capped at the end of the data: offsets 8, 20, 20, 35
    // give 12, 0 and 15 bytes. An empty or backward range still adds an empty glyph, because
    // leaving it out would shift the index of those after it.
    for (size_t i = 0; i + 1 < offsets.size(); ++i) {
        uint32_t from = offsets[i],
                 to = std::min<uint32_t>(offsets[i + 1], static_cast<uint32_t>(tableSize));
        Shape glyph;
        if (from < to) {
            BitReader g(base + from, to - from);
            readShape(g, 1, false, budget, glyph);
        }
        if (!budget.push(out.glyphs, std::move(glyph)))
            break;
    }
    return true;
}

// Runs completed before a break are kept and the result is still true. False is only for bit
// widths over 32, more than an index or advance can hold.
bool readText(BitReader& r, bool withAlpha, Budget& budget, Text& out) {
    out.bounds = readRect(r);
    out.matrix = readMatrix(r);
    unsigned glyphBits = r.u8(), advanceBits = r.u8();
    if (glyphBits > 32 || advanceBits > 32)
        return false;
    TextRun style;
    int64_t x = 0;
    while (r.ok()) {
        uint8_t flags = r.u8();
        if (flags == 0 || !r.ok())
            break;
        // Font, colour, y and height carry over from the run before unless a flag brings new ones;
        // the glyphs do not.
        TextRun run = style;
        run.glyphs.clear();
        if (flags & 0x08)
            run.fontId = r.u16();
        if (flags & 0x04)
            run.color = withAlpha ? readRgba(r) : readRgb(r);
        // Without this flag the run goes on where the last advances ended: from x 100 with
        // advances 50 and 60, the next run starts at 210.
        if (flags & 0x01)
            x = r.s16();
        if (flags & 0x02)
            run.y = r.s16();
        // The same flag as the font id, but the data holds the height after the offsets, so the
        // two reads can't be merged.
        if (flags & 0x08)
            run.height = r.u16();
        run.x = static_cast<int32_t>(x);
        unsigned count = r.u8();
        for (unsigned i = 0; i < count && r.ok(); ++i) {
            uint32_t index = r.ub(glyphBits);
            int32_t advance = r.sb(advanceBits);
            if (!budget.push(run.glyphs, std::make_pair(index, advance)))
                r.fail();
            // Held within 2^30 so that run.x fits 32 bits however many advances add up.
            x = std::clamp<int64_t>(x + advance, -(1 << 30), 1 << 30);
        }
        // Glyph entries are packed bits, while the next run's flags begin on a byte.
        r.align();
        style.fontId = run.fontId;
        style.color = run.color;
        style.y = run.y;
        style.height = run.height;
        if (r.ok() && !budget.push(out.runs, std::move(run)))
            r.fail();
    }
    return true;
}

void readFontInfo(BitReader& r, size_t tagEnd, Budget& budget, Font& font) {
    r.skip(r.u8()); // name
    const bool wideCodes = r.u8() & 0x01;
    font.codes.clear();
    for (size_t i = 0; i < font.glyphs.size() && r.ok() && r.pos() < tagEnd; ++i)
        if (!budget.push(font.codes, static_cast<uint16_t>(wideCodes ? r.u16() : r.u8())))
            break;
    // Codes belong to glyphs by position, so a table of another length is dropped.
    if (font.codes.size() != font.glyphs.size())
        font.codes.clear();
}

// The two flag bytes tell which optional fields follow. The reads must stay in this order, and
// fields that are not kept are still read to reach the ones after them. A text that does not fit
// the budget makes the result false.
bool readEditText(BitReader& r, Budget& budget, EditText& out) {
    out.bounds = readRect(r);
    const uint8_t f1 = r.u8(), f2 = r.u8();
    out.wordWrap = f1 & 0x40;
    out.multiline = f1 & 0x20;
    out.border = f2 & 0x08;
    out.html = f2 & 0x02;
    out.useOutlines = f2 & 0x01;
    out.autoSize = f2 & 0x40;
    if (f1 & 0x01)
        out.fontId = r.u16();
    if (f2 & 0x80)
        r.str(); // font class
    // A height follows either kind of font reference, by id or by class name.
    if ((f1 & 0x01) || (f2 & 0x80))
        out.height = r.u16();
    if (f1 & 0x04)
        out.color = readRgba(r);
    if (f1 & 0x02)
        r.u16(); // max length
    if (f2 & 0x20) {
        out.align = r.u8();
        out.leftMargin = r.u16();
        out.rightMargin = r.u16();
        out.indent = r.u16();
        out.leading = r.s16();
    }
    r.str(); // variable name
    if (f1 & 0x80)
        out.text = r.str();
    return r.ok() && budget.takeString(out.text);
}

} // namespace swf::detail
