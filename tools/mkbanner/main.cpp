// mkbanner OUT.swf: writes the player's local banner, a 5055 x 660 twip movie
// that loops a few seconds: a gradient strip, the name "Tunavo" drawn from its
// own glyph outlines, a light sweeping across and five bars keeping time.
#include "tools/mkbanner/swf_writer.h"

#include <cmath>
#include <cstdio>

namespace {

using namespace swfw;

constexpr int32_t kWidth = 5055, kHeight = 660;
constexpr int kFrames = 24;

// Glyphs on a 1024-unit em, baseline at 0, y growing downwards.
Bytes glyphT() {
    ShapeWriter s(1);
    s.polygon({{0, -700},
               {560, -700},
               {560, -600},
               {330, -600},
               {330, 0},
               {230, 0},
               {230, -600},
               {0, -600}},
              1);
    return s.glyph();
}

Bytes glyphU() {
    ShapeWriter s(1);
    s.style(0, 1, 0);
    s.moveTo(60, -500);
    s.lineTo(160, -500);
    s.lineTo(160, -170);
    s.curveTo(160, -90, 250, -90);
    s.curveTo(340, -90, 340, -180);
    s.lineTo(340, -500);
    s.lineTo(440, -500);
    s.lineTo(440, 0);
    s.lineTo(350, 0);
    s.lineTo(350, -60);
    s.curveTo(300, 10, 230, 10);
    s.curveTo(60, 10, 60, -170);
    s.lineTo(60, -500);
    return s.glyph();
}

Bytes glyphN() {
    ShapeWriter s(1);
    s.style(0, 1, 0);
    s.moveTo(60, 0);
    s.lineTo(60, -500);
    s.lineTo(150, -500);
    s.lineTo(150, -440);
    s.curveTo(200, -510, 270, -510);
    s.curveTo(440, -510, 440, -330);
    s.lineTo(440, 0);
    s.lineTo(340, 0);
    s.lineTo(340, -320);
    s.curveTo(340, -410, 250, -410);
    s.curveTo(160, -410, 160, -320);
    s.lineTo(160, 0);
    s.lineTo(60, 0);
    return s.glyph();
}

void ellipse(ShapeWriter& s, int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
    s.style(0, 1, 0);
    s.moveTo(cx - rx, cy);
    s.curveTo(cx - rx, cy - ry, cx, cy - ry);
    s.curveTo(cx + rx, cy - ry, cx + rx, cy);
    s.curveTo(cx + rx, cy + ry, cx, cy + ry);
    s.curveTo(cx - rx, cy + ry, cx - rx, cy);
}

Bytes glyphA() {
    ShapeWriter s(1);
    ellipse(s, 220, -250, 190, 260);
    ellipse(s, 220, -250, 95, 170);
    s.polygon({{410, -500}, {500, -500}, {500, 0}, {410, 0}}, 1);
    return s.glyph();
}

Bytes glyphV() {
    ShapeWriter s(1);
    s.polygon({{20, -500}, {125, -500}, {250, -130}, {375, -500}, {480, -500}, {300, 0}, {200, 0}},
              1);
    return s.glyph();
}

Bytes glyphO() {
    ShapeWriter s(1);
    ellipse(s, 250, -250, 200, 260);
    ellipse(s, 250, -250, 100, 170);
    return s.glyph();
}

// DefineFont: an offset table, then the glyph shapes.
Bytes defineFont(uint16_t id, const std::vector<Bytes>& glyphs) {
    BitWriter w;
    w.u16(id);
    uint16_t offset = static_cast<uint16_t>(glyphs.size() * 2);
    for (const Bytes& g : glyphs) {
        w.u16(offset);
        offset = static_cast<uint16_t>(offset + g.size());
    }
    for (const Bytes& g : glyphs)
        w.bytes(g);
    return w.take();
}

// DefineText with one run: glyph indices and advances in twips.
Bytes defineText(uint16_t id, uint16_t fontId, Rgba color, int32_t x, int32_t y, uint16_t height,
                 const std::vector<std::pair<uint32_t, int32_t>>& glyphs) {
    BitWriter w;
    w.u16(id);
    rect(w, 0, kWidth, 0, kHeight);
    matrix(w, Mat{});
    w.u8(3);    // glyph index bits
    w.u8(12);   // advance bits
    w.u8(0x8f); // a run with font, colour and both offsets
    w.u16(fontId);
    rgb(w, color);
    w.u16(static_cast<uint16_t>(x));
    w.u16(static_cast<uint16_t>(y));
    w.u16(height);
    w.u8(static_cast<uint8_t>(glyphs.size()));
    for (const auto& [index, advance] : glyphs) {
        w.ub(index, 3);
        w.sb(advance, 12);
    }
    w.align();
    w.u8(0);
    return w.take();
}

// The background and characters 1 to 6.
void defineCharacters(MovieWriter& movie) {
    BitWriter bg;
    rgb(bg, {16, 24, 48});
    movie.add(9, bg.take());

    // 1: the strip, a horizontal gradient from night blue to teal.
    ShapeWriter strip(3);
    Fill grad;
    grad.kind = Fill::Kind::kLinear;
    grad.m = {kWidth / 32768.0, 0, 0, 1, kWidth / 2, 0};
    grad.stops = {{0, {20, 30, 80}}, {160, {20, 110, 140}}, {255, {30, 170, 150}}};
    strip.rectangle(0, 0, kWidth, kHeight, strip.addFill(grad));
    movie.add(32, strip.defineShape(1));

    // 2: the sweeping light, a soft white radial blob.
    ShapeWriter light(3);
    Fill glow;
    glow.kind = Fill::Kind::kRadial;
    glow.m = {900 / 16384.0, 0, 0, 900 / 16384.0, 0, 0};
    glow.stops = {{0, {255, 255, 255, 90}}, {255, {255, 255, 255, 0}}};
    light.rectangle(-900, -900, 900, 900, light.addFill(glow));
    movie.add(32, light.defineShape(2));

    // 3: one bar of the level meter, 1 twip tall, scaled per frame.
    ShapeWriter bar(3);
    Fill barFill;
    barFill.color = {250, 200, 60};
    bar.rectangle(0, -20, 120, 0, bar.addFill(barFill));
    movie.add(32, bar.defineShape(3));

    // 4 and 5: the name, from our own glyphs, with its shadow.
    movie.add(10, defineFont(4, {glyphT(), glyphU(), glyphN(), glyphA(), glyphV(), glyphO()}));
    const uint16_t height = 520;
    auto adv = [&](int em) { return em * height / 1024; };
    std::vector<std::pair<uint32_t, int32_t>> name = {{0, adv(600)}, {1, adv(520)}, {2, adv(520)},
                                                      {3, adv(560)}, {4, adv(520)}, {5, adv(520)}};
    movie.add(11, defineText(5, 4, {0, 0, 0}, 340, 490, height, name));
    movie.add(11, defineText(6, 4, {255, 255, 255}, 320, 470, height, name));
}

// The first frame's display list: strip, light, shadow, name and the five bars.
void placeCharacters(MovieWriter& movie) {
    Place p;
    p.depth = 1;
    p.characterId = 1;
    movie.add(26, placeObject2(p));
    p = Place{};
    p.depth = 2;
    p.characterId = 2;
    p.hasMatrix = true;
    movie.add(26, placeObject2(p));
    p.depth = 3;
    p.characterId = 5;
    p.hasMatrix = false;
    p.hasCxform = true;
    p.mul[3] = 128; // a half-transparent shadow
    movie.add(26, placeObject2(p));
    p = Place{};
    p.depth = 4;
    p.characterId = 6;
    movie.add(26, placeObject2(p));
    for (int b = 0; b < 5; ++b) {
        Place bp;
        bp.depth = static_cast<uint16_t>(10 + b);
        bp.characterId = 3;
        movie.add(26, placeObject2(bp));
    }
}

// Each frame moves the light along the strip and sets the bars' levels.
void animate(MovieWriter& movie) {
    for (int f = 0; f < kFrames; ++f) {
        const double t = double(f) / kFrames;
        Place lp;
        lp.depth = 2;
        lp.move = true;
        lp.hasMatrix = true;
        lp.m.tx = static_cast<int32_t>(-900 + t * (kWidth + 1800));
        lp.m.ty = kHeight / 2;
        movie.add(26, placeObject2(lp));
        for (int b = 0; b < 5; ++b) {
            Place bp;
            bp.depth = static_cast<uint16_t>(10 + b);
            bp.move = true;
            bp.hasMatrix = true;
            const double level = 0.55 + 0.4 * std::sin(2 * M_PI * (t * (b % 2 ? 2 : 1) + b * 0.23));
            bp.m.d = level * 22; // bar of 20 twips scaled to at most ~430
            bp.m.tx = 4200 + b * 160;
            bp.m.ty = 560;
            movie.add(26, placeObject2(bp));
        }
        movie.showFrame();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkbanner OUT.swf\n");
        return 2;
    }
    MovieWriter movie(kWidth, kHeight, 12, 6);
    defineCharacters(movie);
    placeCharacters(movie);
    animate(movie);
    if (!writeFile(argv[1], movie.finish('C'))) {
        std::fprintf(stderr, "mkbanner: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
