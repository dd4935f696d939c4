// Movies of a few kilobytes whose frames ask for far more drawing than a
// frame's budget allows, each in its own way, with light versions of the same
// built by the same calls. For the drawing-budget tests and the banner's
// window-lateness benchmark.
#pragma once

#include "tests/platform/flash/movie_fixtures.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace heavy {

using fixtures::Bytes;
using fixtures::kStageH;
using fixtures::kStageW;

// Character 1: a comb of `edges` one-twip edges, 10 x 1 pixels where it is
// placed at kCombScale.
inline Bytes combShape(int edges) {
    swfw::ShapeWriter s(3);
    const uint32_t fill = s.addFill(fixtures::solid(0, 0, 200));
    std::vector<std::pair<int32_t, int32_t>> pts;
    pts.reserve(static_cast<size_t>(edges));
    for (int i = 0; i < edges; ++i) // the polygon closes itself: one edge a point
        pts.emplace_back(i / 2, i % 4 == 1 || i % 4 == 2 ? 5000 : 0);
    s.polygon(pts, fill);
    return s.defineShape(1);
}
constexpr double kCombScale = 0.004;

// Places character `id` at depth `depth`, scaled by `scale` (across, and down
// unless `scaleY` is given), at (x, y) twips.
inline Bytes placeAt(uint16_t depth, uint16_t id, double scale, int32_t x, int32_t y,
                     uint16_t clipDepth = 0, double scaleY = 0) {
    swfw::Place p;
    p.depth = depth;
    p.characterId = id;
    p.hasMatrix = true;
    p.m = {scale, 0, 0, scaleY > 0 ? scaleY : scale, x, y};
    p.clipDepth = clipDepth;
    return swfw::placeObject2(p);
}

// Moves the object at `depth` to (x, y), so that each frame is a new picture.
inline Bytes moveTo(uint16_t depth, double scale, int32_t x, int32_t y) {
    swfw::Place p;
    p.depth = depth;
    p.move = true;
    p.hasMatrix = true;
    p.m = {scale, 0, 0, scale, x, y};
    return swfw::placeObject2(p);
}

// Frames 2 and on move the first object a twip along, so each is drawn anew.
inline void addFrames(swfw::MovieWriter& m, int frames, double scale, uint16_t depth = 1) {
    m.showFrame();
    for (int f = 1; f < frames; ++f) {
        m.add(26, moveTo(depth, scale, f * 20, 0));
        m.showFrame();
    }
}

// One shape of `edges` tiny edges placed `times` times across the stage.
inline Bytes manyEdges(int edges, int times, int frames = 1) {
    swfw::MovieWriter m(kStageW, kStageH, 20);
    m.add(9, fixtures::background(255, 255, 255));
    m.add(32, combShape(edges));
    for (int i = 0; i < times; ++i)
        m.add(26, placeAt(static_cast<uint16_t>(i + 1), 1, kCombScale, (i * 200) % (kStageW - 200),
                          (i * 200 / kStageW * 20) % (kStageH - 20)));
    addFrames(m, frames, kCombScale);
    return m.finish('C');
}

// A rectangle over the whole stage placed `times` times; with `gradient`
// each is a linear gradient, drawn as an image of its own first.
inline Bytes overdraw(int times, bool gradient, int frames = 1) {
    swfw::MovieWriter m(kStageW, kStageH, 20);
    swfw::Fill fill = fixtures::solid(0, 150, 0);
    if (gradient) {
        fill.kind = swfw::Fill::Kind::kLinear;
        fill.m = {0.1, 0, 0, 0.1, kStageW / 2, kStageH / 2};
        fill.stops = {{0, {0, 0, 0}}, {255, {0, 150, 0}}};
    }
    m.add(32, fixtures::rectShape(1, 3, 0, 0, kStageW, kStageH, fill));
    for (int i = 0; i < times; ++i)
        m.add(26, placeAt(static_cast<uint16_t>(i + 1), 1, 1, 0, 0));
    addFrames(m, frames, 1);
    return m.finish('C');
}

// Buttons inside buttons: the innermost shows a small square, each one out
// shows `records` of the one inside, `levels` deep; the outermost is placed once.
inline Bytes nestedButtons(int records, int levels) {
    swfw::MovieWriter m(kStageW, kStageH, 20);
    m.add(32, fixtures::rectShape(1, 3, 0, 0, 200, 200, fixtures::solid(150, 0, 0)));
    for (int level = 0; level < levels; ++level) {
        swfw::BitWriter b;
        b.u16(static_cast<uint16_t>(level + 2));
        b.u8(0);  // not a menu
        b.u16(0); // no actions
        for (int r = 0; r < records; ++r) {
            b.u8(0x01); // up state
            b.u16(static_cast<uint16_t>(level + 1));
            b.u16(static_cast<uint16_t>(r + 1));
            swfw::matrix(b, {1, 0, 0, 1, r * 10, r * 5});
            const int16_t mul[4] = {256, 256, 256, 256}, add[4] = {0, 0, 0, 0};
            swfw::cxform(b, mul, add);
        }
        b.u8(0);
        m.add(34, b.take());
    }
    m.add(26, fixtures::place(1, static_cast<uint16_t>(levels + 1)));
    m.showFrame();
    return m.finish('C');
}

// A comb of `edges` edges stretched over the stage as a mask, over `times` small
// squares: each is clipped to all of the comb.
inline Bytes bigMask(int edges, int times) {
    swfw::MovieWriter m(kStageW, kStageH, 20);
    m.add(9, fixtures::background(255, 255, 255));
    m.add(32, combShape(edges));
    m.add(32, fixtures::rectShape(2, 3, 0, 0, 100, 100, fixtures::solid(0, 0, 0)));
    m.add(26, placeAt(1, 1, 2.0 * kStageW / edges, 0, 0, static_cast<uint16_t>(times + 1),
                      kStageH / 5000.0));
    for (int i = 0; i < times; ++i)
        m.add(26, placeAt(static_cast<uint16_t>(i + 2), 2, 1, (i * 100) % kStageW,
                          (i * 100 / kStageW * 100) % kStageH));
    m.showFrame();
    return m.finish('C');
}

// A 256 x 256 bitmap turned a little and smoothed over the whole stage,
// placed `times` times: each costs the stage's pixels, and dearly.
inline Bytes turnedBitmaps(int times, int frames = 1) {
    constexpr int kSide = 256;
    Bytes raw;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            raw.insert(raw.end(), {255, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 128});
    const Bytes packed = swfw::deflate(raw);
    swfw::BitWriter bitmap;
    bitmap.u16(2);
    bitmap.u8(5); // 32-bit ARGB
    bitmap.u16(kSide);
    bitmap.u16(kSide);
    bitmap.bytes(packed);
    swfw::MovieWriter m(kStageW, kStageH, 20);
    m.add(36, bitmap.take()); // DefineBitsLossless2
    swfw::Fill f;
    f.kind = swfw::Fill::Kind::kBitmap;
    f.bitmapId = 2;
    f.clipped = true;
    const double scale = 2.0 * kStageW / kSide, turn = 0.3;
    f.m = {scale * std::cos(turn), scale * std::sin(turn), -scale * std::sin(turn),
           scale * std::cos(turn), -kStageW / 2,           -kStageH / 2};
    m.add(32, fixtures::rectShape(1, 3, 0, 0, kStageW, kStageH, f));
    for (int i = 0; i < times; ++i)
        m.add(26, placeAt(static_cast<uint16_t>(i + 1), 1, 1, 0, 0));
    addFrames(m, frames, 1);
    return m.finish('C');
}

} // namespace heavy
