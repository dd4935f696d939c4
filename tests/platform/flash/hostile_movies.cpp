/*
 * Assembles complete SWF files in memory, each from one tag or a small tag group repeated many
 * times. Each movie builder starts a MovieWriter, adds its tags, closes with a ShowFrame and
 * returns the bytes of finish('C'), so the builders share no state and can be called in any order.
 * The helpers above them supply the repeated parts: PNG framing and a placement body that varies
 * with depth and tint. The table at the end calls the builders either with fixed counts or with
 * counts got by dividing kBodyRoom by the measured size of one repeated group.
 */
#include "tests/platform/flash/hostile_movies.h"

#include "platform/flash/limits.h"

#include <zlib.h>

#include <algorithm>

namespace hostile {
namespace {

using swfw::BitWriter;
using swfw::MovieWriter;

// A stage of 550 x 400 pixels, the size of a typical movie.
constexpr int32_t kStageW = 550 * 20, kStageH = 400 * 20;
// Room left in a body at the decompression cap for headers and the End tag.
constexpr size_t kBodyRoom = swf::limits::kMaxDecompressedBytes - 64;

// The length field counts the data alone while the CRC covers type and data, which is why `at` is
// taken after the length has been written. Empty data still gives a valid chunk of 12 bytes:
// length, type and CRC.
void pngChunk(Bytes& out, const char* type, const Bytes& data) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(n >> shift));
    const size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, out.data() + at, static_cast<uInt>(out.size() - at)));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(crc >> shift));
}

// PNG stores integers with the high byte first, so 4096 goes out as 00 00 10 00.
void be32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// Spreads placements over a 32 x 32 grid by depth: depth 33 lands at (300, 200) twips, and depth
// 1024 is back at the origin. The furthest cell, (9300, 6200), still starts on the stage. A tint
// of 0 leaves the colour transform out.
Bytes placeBitmap(uint16_t depth, uint16_t id, int tint) {
    swfw::Place p;
    p.depth = depth;
    p.characterId = id;
    p.hasMatrix = true;
    p.m.tx = (depth % 32) * 300;
    p.m.ty = (depth / 32 % 32) * 200;
    if (tint > 0) {
        p.hasCxform = true;
        // Multipliers are in 256ths. Tint 4 gives a red factor of 96 and adds 120 to blue, so
        // every tint from 1 up asks for different pixels from the same bitmap.
        p.mul[0] = static_cast<int16_t>(256 - 40 * tint);
        p.add[2] = static_cast<int16_t>(30 * tint);
    }
    return swfw::placeObject2(p);
}

} // namespace

Bytes blackPng(uint32_t w, uint32_t h) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0}); // one bit, grey, deflate, no filter, not interlaced
    pngChunk(png, "IHDR", ihdr);
    // A row is one filter byte and its bits rounded up to whole bytes: 513 bytes for a width of
    // 4096. Zero serves both as "no filter" and as black. The product is taken in size_t so that
    // it can't wrap at 32 bits.
    pngChunk(png, "IDAT", swfw::deflate(Bytes(size_t{h} * (1 + (w + 7) / 8), 0)));
    pngChunk(png, "IEND", {});
    return png;
}

Bytes oneByteActions(size_t count) {
    MovieWriter m(kStageW, kStageH, 12);
    Bytes actions(count, 0x06);
    // The zero byte ends the action list, so the tag body is count + 1 bytes.
    actions.push_back(0);
    m.add(12, actions);
    m.showFrame();
    return m.finish('C');
}

Bytes removeObjects(size_t count) {
    MovieWriter m(kStageW, kStageH, 12);
    // The body is depth 1, low byte first. Nothing is placed in this movie, so each removal names
    // an empty depth. With its two-byte header the tag takes 4 bytes, the divisor the callers use.
    const Bytes remove = swfw::tag(28, {1, 0});
    Bytes raw;
    raw.reserve(count * remove.size() + count / 1000 * 2);
    for (size_t i = 0; i < count; ++i) {
        raw.insert(raw.end(), remove.begin(), remove.end());
        // 2500 removals get a ShowFrame after 1000 and after 2000; the one after the loop closes
        // the remaining 500. The two bytes are tag code 1 shifted left by 6, with length 0.
        if (i % 1000 == 999)
            raw.insert(raw.end(), {0x40, 0x00}); // ShowFrame
    }
    m.append(raw);
    m.showFrame();
    return m.finish('C');
}

Bytes pngBitmaps(size_t count, uint32_t w, uint32_t h) {
    MovieWriter m(kStageW, kStageH, 12);
    const Bytes png = blackPng(w, h);
    for (size_t i = 0; i < count; ++i) {
        // The index serves as id and as depth, both 16 bits wide, so count must stay below 65536
        // or ids would repeat.
        const uint16_t id = static_cast<uint16_t>(i + 1);
        Bytes body = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
        body.insert(body.end(), png.begin(), png.end());
        m.add(21, body);
        m.add(26, placeBitmap(id, id, 0));
    }
    m.showFrame();
    return m.finish('C');
}

Bytes tintedBitmaps(size_t count, uint32_t w, uint32_t h, int tints) {
    MovieWriter m(kStageW, kStageH, 12);
    const Bytes pixels = swfw::deflate(Bytes(size_t{w} * h * 4, 0x80));
    // Depth runs on across the bitmaps, so count times tints must fit in 16 bits; 16,000 bitmaps
    // under 4 tints reach depth 64,000.
    uint16_t depth = 1;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t id = static_cast<uint16_t>(i + 1);
        BitWriter b;
        b.u16(id);
        b.u8(5);
        b.u16(static_cast<uint16_t>(w));
        b.u16(static_cast<uint16_t>(h));
        b.bytes(pixels);
        m.add(36, b.take());
        for (int t = 1; t <= tints; ++t)
            m.add(26, placeBitmap(depth++, id, t));
    }
    m.showFrame();
    return m.finish('C');
}

Bytes edgeShape(size_t edges, size_t placements) {
    // A comb of one-twip steps out and back: a thin closed outline.
    swfw::ShapeWriter s(3);
    const uint32_t fill = s.addFill([] {
        swfw::Fill f;
        f.color = {200, 40, 40};
        return f;
    }());
    s.style(0, fill, 0);
    s.moveTo(0, 0);
    // The way out draws half - 1 edges, the way back half, and the closing line one more: 49,999 +
    // 50,000 + 1 for 100,000. An odd count loses one edge. The way back runs 40 twips lower, so
    // the outline encloses an area.
    const int32_t half = static_cast<int32_t>(edges / 2);
    for (int32_t i = 1; i < half; ++i)
        s.lineTo(i, (i % 2) * 20);
    for (int32_t i = half; i > 0; --i)
        s.lineTo(i, 40 + (i % 2) * 20);
    s.lineTo(0, 0);
    MovieWriter m(kStageW, kStageH, 12);
    m.add(32, s.defineShape(1));
    for (size_t i = 0; i < placements; ++i) {
        swfw::Place p;
        p.depth = static_cast<uint16_t>(i + 1);
        p.characterId = 1;
        p.hasMatrix = true;
        // Steps down one pixel per placement and starts again at the top after 400, the height of
        // the stage.
        p.m.ty = static_cast<int32_t>(i % 400) * 20;
        m.add(26, swfw::placeObject2(p));
    }
    m.showFrame();
    return m.finish('C');
}

std::vector<Row> rows(bool largest) {
    using swf::limits::kMaxBitmapSide;
    const uint32_t side = kMaxBitmapSide, capH = swf::limits::kMaxBitmapPixels / kMaxBitmapSide;
    if (!largest)
        return {
            {"one DoAction of 15 MiB of one-byte actions", oneByteActions(15u << 20)},
            {"15 MiB of RemoveObject2", removeObjects((15u << 20) / 4)},
            {"40 DefineBitsJPEG2 of 4096x4096 PNGs", pngBitmaps(40, side, side)},
            {"40 DefineBitsJPEG2 of PNGs at the pixel cap", pngBitmaps(40, side, capH)},
            {"4 bitmaps at the pixel cap under 4 colour transforms",
             tintedBitmaps(4, side, capH, 4)},
            {"one shape of 100,000 edges placed 2,000 times", edgeShape(100000, 2000)},
        };
    // Each grown until its body reaches the decompression cap, with the
    // counts the format allows (ids and depths are 16 bits).
    const Bytes png = blackPng(side, capH);
    // Only the length matters here: two bytes of id and the PNG.
    Bytes pngBody(2 + png.size());
    // placeBitmap returns a bare body, so the 2 adds its short tag header. The 7 in the next sum
    // is id, format, width and height.
    const size_t pngTag = swfw::tag(21, pngBody).size() + placeBitmap(65000, 65000, 0).size() + 2;
    const size_t bitmapTag =
        swfw::tag(36, Bytes(7 + swfw::deflate(Bytes(size_t{side} * capH * 4, 0x80)).size()))
            .size() +
        4 * (placeBitmap(65000, 65000, 4).size() + 2);
    return {
        {"one-byte actions", oneByteActions(kBodyRoom - 16)},
        {"remove-objects", removeObjects(kBodyRoom / 4 - kBodyRoom / 2000)},
        {"png-bitmaps", pngBitmaps(std::min<size_t>(kBodyRoom / pngTag, 65000), side, capH)},
        {"tinted-bitmaps",
         tintedBitmaps(std::min<size_t>(kBodyRoom / bitmapTag, 16000), side, capH, 4)},
        // A shape is cut where the record budget ends; these are about as many
        // edges as one fill of one shape keeps.
        {"edge-shape", edgeShape(250000, swf::limits::kMaxInstances)},
    };
}

} // namespace hostile
