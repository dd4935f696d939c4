// Each tag family, built into a small movie and checked by the colour at known points.
#include "platform/flash/limits.h"
#include "tests/platform/flash/movie_fixtures.h"

#include <QBuffer>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace fixtures;
using swfw::BitWriter;
using swfw::MovieWriter;

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

// JPEG loses some colour even at quality 95, so tests that draw these bytes compare with a wide
// tolerance. The buffer must be open before the image can be saved into it.
Bytes jpegOf(const QImage& img) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 95);
    return Bytes(out.begin(), out.end());
}

// A movie whose one frame shows bitmap `id` (defined by `defineTag`) filling the left half.
Bytes bitmapMovie(uint16_t code, const Bytes& body, const Bytes& tables = {}) {
    // The body passed in must define character 1, since the fill below looks that id up; the shape
    // that carries the fill is character 2. JPEGTables goes in ahead of the bitmap tag so that the
    // tables are known when the bitmap is read.
    MovieWriter m(kStageW, kStageH, 12);
    m.add(9, background(255, 255, 255));
    if (!tables.empty())
        m.add(8, tables);
    m.add(code, body);
    swfw::Fill f;
    f.kind = swfw::Fill::Kind::kBitmap;
    f.bitmapId = 1;
    f.m = {20, 0, 0, 20, 0, 0}; // one bitmap pixel per stage pixel
    // 1000 twips are 50 pixels, so a 50 x 50 bitmap fits the shape exactly once and the right half
    // of the stage keeps the background.
    m.add(32, rectShape(2, 3, 0, 0, 1000, 1000, f));
    m.add(26, place(1, 2));
    m.showFrame();
    return m.finish();
}

// The body of a lossless bitmap tag: character 1, 50 x 50 pixels in format,
// for a colour-mapped one its table size (entries less one), then the pixels
// deflated.
Bytes losslessBody(uint8_t format, const Bytes& raw, int colourTableSize = -1) {
    // A negative table size leaves its byte out, as the 32-bit format has none. A palette of four
    // colours passes 3.
    BitWriter w;
    w.u16(1);
    w.u8(format);
    w.u16(50);
    w.u16(50);
    if (colourTableSize >= 0)
        w.u8(static_cast<uint8_t>(colourTableSize));
    w.bytes(swfw::deflate(raw));
    return w.take();
}

// The solid colour 2x2 pixels of a test bitmap: red, green / blue, white.
QImage quad() {
    QImage img(50, 50, QImage::Format_RGB32);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            img.setPixel(x, y,
                         (y < 25 ? (x < 25 ? kRed : kGreen) : (x < 25 ? kBlue : kWhite)).rgb());
    return img;
}

// The probes sit well inside each quarter, 10 pixels or more from the seams at 25, so that JPEG
// blur between colours doesn't reach them. The last probe has no tolerance because no bitmap data
// lies there. The assertion on a null image leaves this helper, not the test that called it.
void expectQuad(const QImage& img, int tolerance) {
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(near(img.pixel(10, 10), kRed, tolerance)) << std::hex << img.pixel(10, 10);
    EXPECT_TRUE(near(img.pixel(40, 10), kGreen, tolerance)) << std::hex << img.pixel(40, 10);
    EXPECT_TRUE(near(img.pixel(10, 40), kBlue, tolerance)) << std::hex << img.pixel(10, 40);
    EXPECT_TRUE(near(img.pixel(40, 40), kWhite, tolerance)) << std::hex << img.pixel(40, 40);
    EXPECT_TRUE(near(img.pixel(75, 25), kWhite, 0)); // beside the shape: the background
}

TEST(FlashRender, HeaderCompressionsAndShapeVersionsDrawTheSameRectangle) {
    for (char compression : {'F', 'C', 'Z'}) {
        for (int version = 1; version <= 4; ++version) {
            MovieWriter m(kStageW, kStageH, 12);
            m.add(9, background(0, 0, 255));
            // Indexed by version less one: the tag codes of DefineShape, DefineShape2,
            // DefineShape3 and DefineShape4.
            const uint16_t codes[] = {2, 22, 32, 83};
            // In pixels the rectangle spans 10..50 x 10..30, so (30, 20) is inside, (70, 20) to
            // its right and (5, 5) above and left of it.
            m.add(codes[version - 1], rectShape(1, version, 200, 200, 1000, 600, solid(255, 0, 0)));
            m.add(26, place(1, 1));
            m.showFrame();
            QImage img = render(m.finish(compression));
            SCOPED_TRACE(std::string(1, compression) + " DefineShape" + std::to_string(version));
            ASSERT_FALSE(img.isNull());
            EXPECT_EQ(img.size(), QSize(100, 50));
            EXPECT_TRUE(near(img.pixel(30, 20), kRed));
            EXPECT_TRUE(near(img.pixel(70, 20), kBlue)); // background colour
            EXPECT_TRUE(near(img.pixel(5, 5), kBlue));
        }
    }
}

// A gradient of the given kind and stops over the whole stage: its square of
// 32768 units onto the 2000-twip width, centred.
QImage drawGradient(swfw::Fill::Kind kind, std::vector<std::pair<uint8_t, swfw::Rgba>> stops) {
    MovieWriter m(kStageW, kStageH, 12);
    swfw::ShapeWriter s(3);
    swfw::Fill g;
    g.kind = kind;
    // The gradient square runs from -16384 to 16384. Scaled by 2000 / 32768 that is 1000 twips
    // each way from the centre (1000, 500): x covers 0..2000 exactly, while y covers -500..1500
    // and the stage shows its middle half. A radial gradient therefore has a radius of 50 pixels
    // around pixel (50, 25).
    g.m = {2000 / 32768.0, 0, 0, 2000 / 32768.0, 1000, 500};
    g.stops = std::move(stops);
    s.rectangle(0, 0, kStageW, kStageH, s.addFill(g));
    m.add(32, s.defineShape(1));
    m.add(26, place(1, 1));
    m.showFrame();
    return render(m.finish());
}

TEST(FlashRender, GradientsRunBetweenTheirStops) {
    struct Case {
        swfw::Fill::Kind kind;
        QPoint a, b; // probes near the first and the last stop
    };
    // The linear probes lie about 2.5 pixels from either end of a 100-pixel ramp, and the radial
    // ones at the centre and 48 pixels out of 50. Neither pair hits a stop exactly, which the
    // tolerance of 24 allows for.
    for (const Case& c : {Case{swfw::Fill::Kind::kLinear, {2, 25}, {97, 25}},
                          Case{swfw::Fill::Kind::kRadial, {50, 25}, {50 + 48, 25}}}) {
        QImage img = drawGradient(c.kind, {{0, {255, 0, 0}}, {255, {0, 0, 255}}});
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(near(img.pixel(c.a), kRed, 24)) << std::hex << img.pixel(c.a);
        EXPECT_TRUE(near(img.pixel(c.b), kBlue, 24)) << std::hex << img.pixel(c.b);
        // Halfway along, red and blue should both be near 127. The bound of 60 only asks for a
        // real blend, not for a jump from one stop to the other.
        QRgb mid = img.pixel((c.a + c.b) / 2);
        EXPECT_GT(qRed(mid), 60);
        EXPECT_GT(qBlue(mid), 60);
    }
}

TEST(FlashRender, LosslessBitmapsInEveryFormat) {
    const QImage src = quad();
    // 32-bit ARGB (DefineBitsLossless2) and XRGB (DefineBitsLossless).
    for (bool alpha : {false, true}) {
        // Pixels are four bytes each, with alpha or an unused byte first. Without alpha that byte
        // is 0, so a decoder that took it for alpha would show the white background where red,
        // green and blue are expected.
        Bytes raw;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                QRgb p = src.pixel(x, y);
                raw.insert(raw.end(),
                           {static_cast<uint8_t>(alpha ? 255 : 0), static_cast<uint8_t>(qRed(p)),
                            static_cast<uint8_t>(qGreen(p)), static_cast<uint8_t>(qBlue(p))});
            }
        SCOPED_TRACE(alpha ? "lossless2 32-bit" : "lossless 24-bit");
        expectQuad(render(bitmapMovie(alpha ? 36 : 20, losslessBody(5, raw))), 0);
    }
    // 8-bit colour-mapped, rows padded to four bytes.
    for (bool alpha : {false, true}) {
        const QColor palette[] = {kRed, kGreen, kBlue, kWhite};
        Bytes raw;
        // A palette entry is three bytes, or four with alpha last.
        for (const QColor& c : palette) {
            raw.insert(raw.end(), {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                                   static_cast<uint8_t>(c.blue())});
            if (alpha)
                raw.push_back(255);
        }
        for (int y = 0; y < 50; ++y) {
            // A row of 50 one-byte indices is padded to 52. The index adds 2 for the lower half
            // and 1 for the right half, so the lower right quarter gets 3, white. If the padding
            // were not skipped, each row would start two pixels further off than the last.
            for (int x = 0; x < 52; ++x)
                raw.push_back(
                    static_cast<uint8_t>(x >= 50 ? 0 : (y < 25 ? 0 : 2) + (x < 25 ? 0 : 1)));
        }
        SCOPED_TRACE(alpha ? "lossless2 colour-mapped" : "lossless colour-mapped");
        expectQuad(render(bitmapMovie(alpha ? 36 : 20, losslessBody(3, raw, 3))), 0);
    }
}

// A bitmap larger than a tinted copy keeps is tinted at a reduced size and
// still covers its whole place, whether drawn as a repeating fill, a clipped
// fill or a character of its own.
TEST(FlashRender, BigBitmapsTintedCoverTheirPlace) {
    constexpr int kW = 1500, kH = 1000; // more pixels than one tinted copy has
    static_assert(uint64_t{kW} * kH > swf::limits::kMaxTintedCopyPixels);
    Bytes raw;
    raw.reserve(size_t{kW} * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QColor c =
                y < kH / 2 ? (x < kW / 2 ? kRed : kGreen) : (x < kW / 2 ? kBlue : kWhite);
            raw.insert(raw.end(),
                       {0, static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                        static_cast<uint8_t>(c.blue())});
        }
    BitWriter bits;
    bits.u16(1);
    bits.u8(5);
    bits.u16(kW);
    bits.u16(kH);
    bits.bytes(swfw::deflate(raw));
    const Bytes bitmap = bits.take();
    // The bitmap over the whole stage, red taken out.
    const swfw::Mat fit{kStageW / double(kW), 0, 0, kStageH / double(kH), 0, 0};
    // Rounds 0 and 1 draw the bitmap as the fill of shape 2, repeating and then clipped; round 2
    // places character 1, the bitmap, directly.
    for (int how = 0; how < 3; ++how) {
        MovieWriter m(kStageW, kStageH, 12);
        m.add(20, bitmap);
        swfw::Place p;
        p.depth = 1;
        p.characterId = 1;
        p.hasCxform = true;
        // With no red left, the red quarter turns black and the white one cyan, while green and
        // blue keep their colours. That shows the tint was applied as well as the place covered.
        p.mul[0] = 0;
        if (how < 2) {
            swfw::Fill f;
            f.kind = swfw::Fill::Kind::kBitmap;
            f.bitmapId = 1;
            f.m = fit;
            f.clipped = how == 1;
            m.add(32, rectShape(2, 3, 0, 0, kStageW, kStageH, f));
            p.characterId = 2;
        } else {
            // A bitmap character already measures 20 twips per pixel, so the fill's scale is
            // divided by 20: 1500 x 20 x 0.0667 gives the same 2000 twips.
            p.hasMatrix = true; // a bitmap's own pixel is 20 twips
            p.m = {fit.a / 20, 0, 0, fit.d / 20, 0, 0};
        }
        m.add(26, swfw::placeObject2(p));
        m.showFrame();
        SCOPED_TRACE(how == 0 ? "repeating fill" : how == 1 ? "clipped fill" : "character");
        const QImage img = render(m.finish());
        ASSERT_FALSE(img.isNull());
        // The first three probes lie 5 pixels from the seams at x 50 and y 25, so a copy drawn at
        // the wrong scale would move a seam across them. The last is close to the far corner,
        // which a copy left at its reduced size would not reach.
        EXPECT_TRUE(near(img.pixel(45, 20), QColor(0, 0, 0))) << std::hex << img.pixel(45, 20);
        EXPECT_TRUE(near(img.pixel(55, 20), kGreen)) << std::hex << img.pixel(55, 20);
        EXPECT_TRUE(near(img.pixel(45, 30), kBlue)) << std::hex << img.pixel(45, 30);
        EXPECT_TRUE(near(img.pixel(95, 45), QColor(0, 255, 255))) << std::hex << img.pixel(95, 45);
    }
}

TEST(FlashRender, JpegBitmapsWithTablesAndAlpha) {
    const Bytes jpeg = jpegOf(quad());
    {
        BitWriter w; // DefineBitsJPEG2: one complete JPEG
        w.u16(1);
        w.bytes(jpeg);
        SCOPED_TRACE("DefineBitsJPEG2");
        expectQuad(render(bitmapMovie(21, w.take())), 40);
    }
    {
        // DefineBits: the movie's JPEGTables hold the tables, the tag the frame.
        Bytes tables = {0xff, 0xd8}, image = {0xff, 0xd8};
        // Starts after the two-byte start marker, which both halves have already been given.
        size_t i = 2;
        while (i + 4 <= jpeg.size()) {
            const uint8_t marker = jpeg[i + 1];
            // A segment's length counts its own two bytes but not the marker's two, so the segment
            // ends at i + 2 + len: a length of 67 moves on by 69 bytes.
            const size_t len = (jpeg[i + 2] << 8) | jpeg[i + 3];
            // Quantization tables (0xdb) and Huffman tables (0xc4) go to the JPEGTables tag; the
            // other segments stay with the image.
            Bytes& to = (marker == 0xdb || marker == 0xc4) ? tables : image;
            // Entropy-coded data follows the scan header and has no length of its own, so the walk
            // can't go on past it. The rest is copied whole, end marker included.
            if (marker == 0xda) { // scan data runs to the end
                image.insert(image.end(), jpeg.begin() + static_cast<long>(i), jpeg.end());
                break;
            }
            to.insert(to.end(), jpeg.begin() + static_cast<long>(i),
                      jpeg.begin() + static_cast<long>(i + 2 + len));
            i += 2 + len;
        }
        tables.insert(tables.end(), {0xff, 0xd9});
        // With no table segment found, this would hold just the 4 bytes of start and end markers.
        // The check makes sure that the split moved something, so the drawing below depends on the
        // separate tables.
        ASSERT_GT(tables.size(), 100u);
        BitWriter w;
        w.u16(1);
        w.bytes(image);
        SCOPED_TRACE("DefineBits with JPEGTables");
        expectQuad(render(bitmapMovie(6, w.take(), tables)), 40);
    }
    {
        // DefineBitsJPEG3: the left column transparent over a white background.
        Bytes alpha(size_t{50} * 50, 255);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 10; ++x)
                alpha[y * 50 + x] = 0;
        BitWriter w;
        w.u16(1);
        // The JPEG's length comes before it because the deflated alpha follows directly; the
        // reader finds the start of the alpha from this number.
        w.u32(static_cast<uint32_t>(jpeg.size()));
        w.bytes(jpeg);
        w.bytes(swfw::deflate(alpha));
        QImage img = render(bitmapMovie(35, w.take()));
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(near(img.pixel(5, 10), kWhite, 8)) << std::hex << img.pixel(5, 10);
        EXPECT_TRUE(near(img.pixel(15, 10), kRed, 40)) << std::hex << img.pixel(15, 10);
    }
}

TEST(FlashRender, LinesAndCurves) {
    MovieWriter m(kStageW, kStageH, 12);
    m.add(9, background(255, 255, 255));
    swfw::ShapeWriter s(2);
    const uint32_t fill = s.addFill(solid(0, 255, 0));
    const uint32_t line = s.addLine({80, {255, 0, 0}});
    // A circle of radius 400 twips around (500, 500) from four curves.
    s.style(0, fill, 0);
    s.moveTo(100, 500);
    // Each call gives a control point and then an end point. The first curve passes through (200,
    // 200) at its middle: a quarter of each end plus half of the control point. That is pixel 10,
    // so pixel (7, 7) lies outside the outline but within its bounding box.
    s.curveTo(100, 100, 500, 100);
    s.curveTo(900, 100, 900, 500);
    s.curveTo(900, 900, 500, 900);
    s.curveTo(100, 900, 100, 500);
    // A horizontal red line, 4 pixels thick.
    s.style(0, 0, line);
    // The stroke is 80 twips wide about y 500, covering 460 to 540, or pixel rows 23 to 26. Row 25
    // is in it and row 20 is clear of it.
    s.moveTo(1200, 500);
    s.lineTo(1900, 500);
    m.add(22, s.defineShape(1));
    m.add(26, place(1, 1));
    m.showFrame();
    QImage img = render(m.finish());
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(near(img.pixel(25, 25), kGreen));
    EXPECT_TRUE(near(img.pixel(7, 7), kWhite)); // outside the curve, inside its box
    EXPECT_TRUE(near(img.pixel(75, 25), kRed));
    EXPECT_TRUE(near(img.pixel(75, 20), kWhite));
}

TEST(FlashRender, PlacementMatricesColourTransformsDepthsAndRemoval) {
    MovieWriter m(kStageW, kStageH, 12);
    m.add(9, background(255, 255, 255));
    m.add(32, rectShape(1, 3, 0, 0, 200, 200, solid(255, 0, 0)));
    // Depth 2 above depth 1: a red square moved and scaled, a blue one under it.
    m.add(32, rectShape(2, 3, 0, 0, 200, 200, solid(0, 0, 255)));
    m.add(26, place(1, 2, 100, 100)); // blue at (5..15, 5..15) px
    swfw::Place p;
    p.depth = 2;
    p.characterId = 1;
    p.hasMatrix = true;
    // At (10, 10) both squares overlap, so red there shows the order of depths; (22, 22) lies
    // beyond the unscaled 15, so red there shows the scale.
    p.m = {2, 0, 0, 2, 100, 100}; // red at (5..25, 5..25) px, over the blue
    m.add(26, swfw::placeObject2(p));
    // PlaceObject (the first) with a colour transform that turns red into green.
    {
        // The body is packed by hand: character, depth, matrix, then the colour transform. Its two
        // flag bits announce add and multiply terms, and the 4-bit field gives their width. Ten
        // bits are needed because 256 doesn't fit in nine signed bits. The multiply terms come
        // first: red is cleared by 0, and the add terms then raise green from 0 to 255.
        BitWriter w;
        w.u16(1);
        w.u16(3);
        swfw::matrix(w, {1, 0, 0, 1, 1000, 100});
        w.ub(1, 1);
        w.ub(1, 1);
        w.ub(10, 4);
        for (int v : {0, 256, 256})
            w.sb(v, 10);
        for (int v : {0, 255, 0})
            w.sb(v, 10);
        m.add(4, w.take());
    }
    // The same blue square as at depth 1, now over pixels 75..85 x 30..40 at depth 4, for the
    // second frame to remove.
    m.add(26, place(4, 2, 1500, 600));
    m.showFrame();
    m.add(28, [] {
        BitWriter w;
        w.u16(4);
        return w.take();
    }()); // RemoveObject2 depth 4
    m.showFrame();
    const Bytes file = m.finish();
    QImage first = render(file, 1);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(near(first.pixel(10, 10), kRed));
    EXPECT_TRUE(near(first.pixel(22, 22), kRed));
    EXPECT_TRUE(near(first.pixel(55, 10), kGreen)); // the transformed copy
    EXPECT_TRUE(near(first.pixel(80, 35), kBlue));
    // Frame 2 is reached by one tick of a new player. The other depths have no tags in that frame,
    // so they must carry over from the first.
    QImage second = render(file, 2);
    EXPECT_TRUE(near(second.pixel(80, 35), kWhite)); // removed
    EXPECT_TRUE(near(second.pixel(10, 10), kRed));
}

TEST(FlashRender, SpritesRunTheirOwnTimelineAndLoop) {
    MovieWriter m(kStageW, kStageH, 12);
    m.add(32, rectShape(1, 3, 0, 0, 400, 400, solid(255, 0, 0)));
    m.add(32, rectShape(2, 3, 0, 0, 400, 400, solid(0, 0, 255)));
    // A sprite body is its id, its frame count and then a tag stream of its own, with headers and
    // an End tag. Each inner tag is therefore wrapped by swfw::tag before it goes in. The depths
    // inside belong to the sprite: its depth 1 is separate from the main timeline's depth 1, where
    // the sprite itself stands.
    BitWriter sprite;
    sprite.u16(3);
    sprite.u16(2);
    sprite.bytes(swfw::tag(26, place(1, 1)));
    sprite.bytes(swfw::tag(1, {}));
    sprite.bytes(swfw::tag(28, [] {
        BitWriter w;
        w.u16(1);
        return w.take();
    }()));
    sprite.bytes(swfw::tag(26, place(1, 2)));
    sprite.bytes(swfw::tag(1, {}));
    sprite.bytes(swfw::tag(0, {}));
    m.add(39, sprite.take());
    m.add(26, place(1, 3, 200, 200));
    m.showFrame(); // the main timeline has one frame only
    const Bytes file = m.finish();
    // Frame 3 must be red again: when the sprite loops, the blue square left from its second frame
    // has to give way to the first frame's red one. The main timeline repeats its single frame
    // meanwhile and must not restart the sprite, or blue would not appear.
    const QColor expected[] = {kRed, kBlue, kRed, kBlue};
    for (int frame = 1; frame <= 4; ++frame) {
        QImage img = render(file, frame);
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(near(img.pixel(20, 20), expected[frame - 1])) << "frame " << frame;
    }
}

// A font of one square glyph; DefineFont (1024 units) and DefineFont3 (20480).
TEST(FlashRender, StaticTextDrawsGlyphOutlines) {
    for (int fontVersion : {1, 2, 3}) {
        MovieWriter m(kStageW, kStageH, 12);
        m.add(9, background(255, 255, 255));
        swfw::ShapeWriter g(1);
        // DefineFont3 has 20 times finer units, so the same square needs coordinates 20 times as
        // large. If the reader ignored the difference, the glyph would come out at the wrong size.
        const int32_t em = fontVersion == 3 ? 20480 : 1024;
        // The y axis points down, so negative values stand above the baseline. The square is half
        // an em wide and sits on the baseline.
        g.polygon({{0, -em / 2}, {em / 2, -em / 2}, {em / 2, 0}, {0, 0}}, 1);
        const Bytes glyph = g.glyph();
        BitWriter font;
        font.u16(1);
        // A DefineFont body opens straight with its offset table. The single entry, 2, is the size
        // of that table, and it also tells the reader how many glyphs there are: 2 bytes over 2
        // per entry is one.
        if (fontVersion == 1) {
            font.u16(2);
        } else {
            font.u8(0); // no layout, narrow offsets
            font.u8(0);
            font.u8(1);
            font.u8('F');
            font.u16(1);
            // In the later versions the table holds one glyph offset and the code table's offset,
            // 2 bytes each, so the first glyph starts at 4 and the codes follow directly after the
            // glyph.
            font.u16(4); // offset of glyph 0 from the table start
            font.u16(static_cast<uint16_t>(4 + glyph.size())); // code table offset
        }
        font.bytes(glyph);
        if (fontVersion != 1)
            font.u16('A');
        m.add(fontVersion == 1 ? 10 : fontVersion == 2 ? 48 : 75, font.take());
        BitWriter text;
        text.u16(2);
        swfw::rect(text, 0, kStageW, 0, kStageH);
        swfw::matrix(text, {});
        // The two bytes set the field widths for the glyph entries: 1 bit of index and 12 bits of
        // advance. An advance of 600 fits in 12 signed bits, which reach 2047.
        text.u8(1);
        text.u8(12);
        // The flags announce a style record with font, colour, x and y offsets, and the fields
        // below must follow in that order.
        text.u8(0x8f);
        text.u16(1);
        swfw::rgba(text, {0, 128, 0, 255});
        text.u16(400);
        text.u16(800);
        // Half an em at height 800 is 400 twips. With the origin at (400, 800) the first glyph
        // covers pixels 20..40 x 20..40, and the second, 30 pixels on, covers 50..70. Pixel 45
        // falls in the gap between them and row 15 above both.
        text.u16(800); // height: the glyph is 400 twips square
        text.u8(2);
        text.ub(0, 1);
        text.sb(600, 12);
        text.ub(0, 1);
        text.sb(600, 12);
        // The entries take 2 x 13 = 26 bits, so the stream has to be brought to a byte boundary
        // before the zero byte that ends the records.
        text.align();
        text.u8(0);
        m.add(33, text.take());
        m.add(26, place(1, 2));
        m.showFrame();
        QImage img = render(m.finish());
        ASSERT_FALSE(img.isNull());
        SCOPED_TRACE("font version " + std::to_string(fontVersion));
        const QColor green(0, 128, 0);
        EXPECT_TRUE(near(img.pixel(30, 30), green)) << std::hex << img.pixel(30, 30);
        EXPECT_TRUE(near(img.pixel(60, 30), green)); // second glyph, 600 twips on
        EXPECT_TRUE(near(img.pixel(45, 30), kWhite));
        EXPECT_TRUE(near(img.pixel(30, 15), kWhite));
    }
}

TEST(FlashRender, ClipDepthMasksTheLayersAboveIt) {
    MovieWriter m(kStageW, kStageH, 12);
    m.add(9, background(255, 255, 255));
    m.add(32, rectShape(1, 3, 0, 0, 1000, 1000, solid(0, 0, 0)));     // mask: left half
    m.add(32, rectShape(2, 3, 0, 0, 2000, 1000, solid(255, 0, 0)));   // masked
    m.add(32, rectShape(3, 3, 0, 800, 2000, 1000, solid(0, 0, 255))); // above the mask's reach
    swfw::Place mask;
    mask.depth = 1;
    mask.characterId = 1;
    // The mask at depth 1 covers depths up to and including 2. The bar at depth 3 must therefore
    // appear in full, even at x 75, which is outside the mask.
    mask.clipDepth = 2;
    m.add(26, swfw::placeObject2(mask));
    m.add(26, place(2, 2));
    m.add(26, place(3, 3));
    m.showFrame();
    QImage img = render(m.finish());
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(near(img.pixel(25, 20), kRed));
    EXPECT_TRUE(near(img.pixel(75, 20), kWhite)); // clipped, and the mask itself is not drawn
    EXPECT_TRUE(near(img.pixel(75, 45), kBlue));
}

TEST(FlashRender, MorphShapeFollowsItsRatio) {
    MovieWriter m(kStageW, kStageH, 12);
    m.add(9, background(255, 255, 255));
    // DefineMorphShape: a red square at the left becomes a blue one at the right.
    auto edges = [](int32_t x0) {
        swfw::ShapeWriter s(3);
        s.addFill(solid(0, 0, 0));
        s.rectangle(x0, 200, x0 + 400, 600, 1);
        return s.glyph(); // records only
    };
    const Bytes start = edges(100), end = edges(1500);
    BitWriter w;
    w.u16(1);
    swfw::rect(w, 100, 500, 200, 600);
    swfw::rect(w, 1500, 1900, 200, 600);
    // One fill style of type 0, solid, which in a morph carries two colours: the one at the start
    // and the one at the end.
    BitWriter styles;
    styles.u8(1);
    styles.u8(0x00);
    swfw::rgba(styles, {255, 0, 0});
    swfw::rgba(styles, {0, 0, 255});
    styles.u8(0); // no line styles
    Bytes st = styles.take();
    // This offset leads from just after the field to the end edges, so it must count the styles
    // and the start edges together.
    w.u32(static_cast<uint32_t>(st.size() + start.size()));
    w.bytes(st);
    w.bytes(start);
    w.bytes(end);
    m.add(46, w.take());
    // The first pass places character 1 at ratio 0. The second sets `move` and names no character,
    // so it changes the object already at depth 1 and leaves its character alone. Ratio 65535 is
    // the far end of the morph: the square has gone from pixels 5..25 to 75..95 and from red to
    // blue.
    for (int ratio : {0, 65535}) {
        swfw::Place p;
        p.depth = 1;
        p.characterId = ratio ? 0 : 1;
        p.move = ratio != 0;
        p.ratio = ratio;
        m.add(26, swfw::placeObject2(p));
        m.showFrame();
    }
    const Bytes file = m.finish();
    QImage a = render(file, 1), b = render(file, 2);
    ASSERT_FALSE(a.isNull());
    EXPECT_TRUE(near(a.pixel(15, 20), kRed));
    EXPECT_TRUE(near(a.pixel(85, 20), kWhite));
    EXPECT_TRUE(near(b.pixel(85, 20), kBlue));
    EXPECT_TRUE(near(b.pixel(15, 20), kWhite));
}

} // namespace

namespace {

// The columns of row y darker than mid grey, and the darkest pixel's grey level.
std::pair<int, int> darkAcross(const QImage& img, int y, int x0, int x1) {
    // The end column x1 is left out. An empty range gives a count of 0 and a level of 255.
    int count = 0, darkest = 255;
    for (int x = x0; x < x1; ++x) {
        const int v = qGray(img.pixel(x, y));
        count += v < 128;
        darkest = std::min(darkest, v);
    }
    return {count, darkest};
}

} // namespace

TEST(FlashRender, HairlinesAndFieldBordersStayOnePixelWhenAntialiased) {
    // A hairline box and a bordered text field, both on pixel edges at scale 1.
    MovieWriter m(kStageW, kStageH, 12);
    m.add(9, background(255, 255, 255));
    swfw::ShapeWriter s(2);
    // A width of 0 asks for the thinnest line that can be drawn.
    const uint32_t hair = s.addLine({0, {0, 0, 0}});
    s.rectangle(200, 200, 800, 800, 0, hair);
    m.add(22, s.defineShape(1));
    BitWriter field;
    // Packed by hand: id, bounds, two flag bytes and an empty variable name. The flags leave out
    // text and font, so no such fields follow.
    field.u16(2);
    swfw::rect(field, 1200, 1800, 200, 800);
    field.u8(0);
    field.u8(0x08); // border
    field.str("");
    m.add(37, field.take());
    m.add(26, place(1, 1));
    m.add(26, place(2, 2));
    m.showFrame();
    QImage img = render(m.finish(), 1, true);
    ASSERT_FALSE(img.isNull());
    // The left edges lie at twips 200 and 1200, on the boundaries before pixels 10 and 60, and row
    // 25 crosses both boxes between their top and bottom. A one-pixel line centred on such a
    // boundary would be smoothed into two grey columns. The test wants one dark column, and its
    // level under 40 rules out a single column that is merely grey.
    for (auto [x0, x1] : {std::pair{5, 15}, std::pair{55, 65}}) {
        const auto [count, darkest] = darkAcross(img, 25, x0, x1);
        EXPECT_EQ(count, 1) << "left edge near x " << x0;
        EXPECT_LT(darkest, 40) << "left edge near x " << x0;
    }
}

TEST(FlashRender, DefineShape4ChoosesItsFillRule) {
    // One fill around two overlapping squares drawn the same way round: the
    // overlap is a hole by the even-odd rule and filled by the non-zero rule.
    for (bool nonZero : {false, true}) {
        MovieWriter m(kStageW, kStageH, 12);
        m.add(9, background(0, 0, 255));
        swfw::ShapeWriter s(4);
        // Both rounds use the same outlines; only this flag differs. The overlap is pixels 30..50
        // x 20..40, where the outlines wind round twice: an even count, but not zero. The first
        // two probes below each lie in one square alone and must be red under either rule.
        s.setNonZero(nonZero);
        const uint32_t red = s.addFill(solid(255, 0, 0));
        s.polygon({{200, 200}, {1000, 200}, {1000, 800}, {200, 800}}, red);
        s.polygon({{600, 400}, {1400, 400}, {1400, 900}, {600, 900}}, red);
        m.add(83, s.defineShape(1));
        m.add(26, place(1, 1));
        m.showFrame();
        QImage img = render(m.finish());
        ASSERT_FALSE(img.isNull());
        SCOPED_TRACE(nonZero ? "non-zero" : "even-odd");
        EXPECT_TRUE(near(img.pixel(20, 15), kRed));
        EXPECT_TRUE(near(img.pixel(60, 40), kRed));
        EXPECT_TRUE(near(img.pixel(40, 30), nonZero ? kRed : kBlue));
    }
}

TEST(FlashRender, FirstBackgroundColourStays) {
    MovieWriter m(kStageW, kStageH, 12);
    m.add(9, background(0, 0, 255));
    m.add(9, background(0, 255, 0));
    m.showFrame();
    // A later colour has two chances to replace the first: within the same frame and, here, in the
    // next one. Both frames must stay blue.
    m.add(9, background(255, 0, 0));
    m.showFrame();
    const Bytes file = m.finish();
    for (int frame : {1, 2}) {
        QImage img = render(file, frame);
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(near(img.pixel(50, 25), kBlue)) << "frame " << frame;
    }
}

TEST(FlashRender, StrokeWidthsFollowTheShapesScale) {
    struct Case {
        uint16_t width; // twips
        bool noScale;
        double scale; // of the placed shape
        int pixels;   // drawn across, at scale 1 and no anti-aliasing
    };
    // Worked in twips: 200 at scale 0.5 is 100, or 5 pixels. 20 at 0.1 is a tenth of a pixel and
    // is raised to 1, and width 0 stays at 1 even when scaled by 4. A line marked noScale keeps
    // its 100 twips, or 5 pixels, at either scale.
    for (const Case& c : {Case{200, false, 0.5, 5}, Case{20, false, 0.1, 1}, Case{0, false, 4, 1},
                          Case{100, true, 4, 5}, Case{100, true, 0.5, 5}}) {
        MovieWriter m(kStageW, kStageH, 12);
        m.add(9, background(255, 255, 255));
        // Version 4, because the flag that keeps a stroke's width belongs to the line styles of
        // DefineShape4.
        swfw::ShapeWriter s(4);
        const uint32_t line = s.addLine({c.width, {0, 0, 0}, c.noScale});
        // A horizontal line through the shape's origin, long enough at any scale here.
        s.style(0, 0, line);
        s.moveTo(-2000, 0);
        s.lineTo(2000, 0);
        m.add(83, s.defineShape(1));
        swfw::Place p;
        p.characterId = 1;
        p.hasMatrix = true;
        // 510 twips is 25.5 pixels, the middle of row 25. A 5-pixel stroke then covers rows 23 to
        // 27 whole, so the count of dark rows is exact without anti-aliasing. At the smallest
        // scale, 0.1, the line still reaches 10 pixels to each side of the column that is counted.
        p.m = {c.scale, 0, 0, c.scale, 1000, 510};
        m.add(26, swfw::placeObject2(p));
        m.showFrame();
        QImage img = render(m.finish());
        ASSERT_FALSE(img.isNull());
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            dark += qGray(img.pixel(50, y)) < 128;
        EXPECT_EQ(dark, c.pixels) << "width " << c.width << (c.noScale ? " kept" : "")
                                  << " at scale " << c.scale;
    }
}

TEST(FlashRender, GradientStopsSharingARatioMakeAHardStep) {
    struct Case {
        swfw::Fill::Kind kind;
        QPoint before, after; // just inside and just outside the step
    };
    // Ratio 128 of 255 is just past halfway. Across the linear ramp the step falls at pixel 50.2;
    // in the round gradients it is 25.1 pixels from the centre, at about x 75. The probes stand
    // roughly 3 pixels to either side. The focal case leaves its focal point at the default and is
    // expected to match the radial one.
    for (const Case& c : {Case{swfw::Fill::Kind::kLinear, {47, 25}, {53, 25}},
                          Case{swfw::Fill::Kind::kRadial, {72, 25}, {78, 25}},
                          Case{swfw::Fill::Kind::kFocal, {72, 25}, {78, 25}}}) {
        // The two stops at 128 must keep their order: the first ends the red side and the second
        // begins the blue one.
        QImage img = drawGradient(
            c.kind, {{0, {255, 0, 0}}, {128, {255, 0, 0}}, {128, {0, 0, 255}}, {255, {0, 0, 255}}});
        ASSERT_FALSE(img.isNull());
        SCOPED_TRACE(c.kind == swfw::Fill::Kind::kLinear   ? "linear"
                     : c.kind == swfw::Fill::Kind::kRadial ? "radial"
                                                           : "focal");
        EXPECT_TRUE(near(img.pixel(c.before), kRed, 12)) << std::hex << img.pixel(c.before);
        EXPECT_TRUE(near(img.pixel(c.after), kBlue, 12)) << std::hex << img.pixel(c.after);
    }
}

namespace {

// A backdrop of (200, 100, 50) over the stage and a (100, 200, 150) square over
// pixels 20..80 x 10..40, placed by PlaceObject3 with `blendMode` and `filters`.
QImage drawBlended(uint8_t blendMode, const Bytes& filters = {}) {
    // The backdrop takes depth 1 through the shared fixture, so the square at depth 2 blends with
    // it. Blend mode 0 with a filter list draws the filters alone, with normal blending.
    MovieWriter m(kStageW, kStageH, 12);
    addBackdropAndSquare(m);
    swfw::Place p;
    p.depth = 2;
    p.characterId = 2;
    p.blendMode = blendMode;
    p.filters = filters;
    m.add(70, swfw::placeObject3(p));
    m.showFrame();
    return render(m.finish());
}

// Writes 16.16 fixed point: 5 becomes 0x00050000. A negative value is converted through int32_t so
// that its two's complement bits are what gets written.
void fixed(BitWriter& w, double v) {
    w.u32(static_cast<uint32_t>(static_cast<int32_t>(v * 65536)));
}

// FILTERLIST of one filter: id, then its fields as the format lays them out.
Bytes oneFilter(uint8_t id, swfw::Rgba colour, double blur, double angle, double distance,
                uint8_t flags, double strength = 1) {
    // Which fields appear depends on the id. Shadow (0), glow (2) and bevel (3) have a colour, and
    // bevel a second one. All four ids used here have the two blur sizes. Shadow and bevel have an
    // angle and a distance, and blur (1) is the one without a strength. A field too many or too
    // few would shift everything after it.
    BitWriter w;
    w.u8(1);
    w.u8(id);
    if (id == 0 || id == 2 || id == 3)
        swfw::rgba(w, colour);
    if (id == 3)
        swfw::rgba(w, {255, 255, 255}); // bevel highlight
    fixed(w, blur);
    fixed(w, blur);
    if (id == 0 || id == 3) {
        fixed(w, angle);
        fixed(w, distance);
    }
    if (id != 1)
        w.u16(static_cast<uint16_t>(strength * 256));
    w.u8(flags);
    return w.take();
}

} // namespace

TEST(FlashRender, BlendModesMixWithWhatLiesBelow) {
    struct Case {
        uint8_t mode;
        QColor want;
    };
    // The square (100, 200, 150) lies over (200, 100, 50). Multiply, mode 3, gives 100 x 200 / 255
    // = 78 for red; screen, mode 4, gives 300 - 78 = 222. Mode 8 adds and stops at 255, and mode 9
    // subtracts and stops at 0. Mode 10 inverts the backdrop and ignores the square's own colour.
    // Modes 13 and 14 use the same formula but let the backdrop or the square choose the branch,
    // so their red and green results change places.
    for (const Case& c :
         {Case{1, {100, 200, 150}}, Case{2, {100, 200, 150}}, Case{3, {78, 78, 29}},
          Case{4, {222, 222, 171}}, Case{5, {200, 200, 150}}, Case{6, {100, 100, 50}},
          Case{7, {100, 100, 100}}, Case{8, {255, 255, 200}}, Case{9, {100, 0, 0}},
          Case{10, {55, 155, 205}}, Case{13, {188, 157, 59}}, Case{14, {157, 188, 86}}}) {
        QImage img = drawBlended(c.mode);
        ASSERT_FALSE(img.isNull());
        SCOPED_TRACE("blend mode " + std::to_string(c.mode));
        EXPECT_TRUE(near(img.pixel(50, 25), c.want, 3)) << std::hex << img.pixel(50, 25);
        // Outside the square the backdrop must stay untouched, whatever the mode.
        EXPECT_TRUE(near(img.pixel(5, 5), QColor(200, 100, 50), 3)) << std::hex << img.pixel(5, 5);
    }
}

TEST(FlashRender, FiltersDrawAroundTheObject) {
    const QColor object(100, 200, 150), backdrop(200, 100, 50);
    struct Case {
        const char* name;
        Bytes filters;
        QPoint probe;
        QColor want;
    };
    BitWriter swap; // colour matrix: red and blue trade places
    swap.u8(1);
    swap.u8(6);
    // Four rows of five: the weights of red, green, blue and alpha, then an offset. The first row
    // takes its red from blue and the third its blue from red, so (100, 200, 150) becomes (150,
    // 200, 100).
    const float m[20] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    for (float v : m) {
        uint32_t bits;
        // Copies the float's bit pattern unchanged; a cast would convert the value to an integer
        // instead.
        std::memcpy(&bits, &v, 4);
        swap.u32(bits);
    }
    const Bytes colourMatrix = swap.take();
    // Flags: inner, knockout, composite source, then passes.
    for (const Case& c : {
             // The square covers pixels 20..80 x 10..40. A shadow 5 pixels to the right shows at
             // 82 and has ended by 88. In flags 0x21 and 0xa1 the 0x20 keeps the source, 0x80
             // makes the bevel inner and the low bits ask for one pass; blur keeps its passes in
             // the upper five bits, so one pass is 0x08. At the blurred edge object and backdrop
             // meet half and half: (150, 150, 100). The bevel probes are the square's first and
             // last corner pixels.
             Case{
                 "shadow falls right", oneFilter(0, {0, 0, 0}, 0, 0, 5, 0x21), {82, 25}, {0, 0, 0}},
             Case{"shadow keeps the object",
                  oneFilter(0, {0, 0, 0}, 0, 0, 5, 0x21),
                  {50, 25},
                  object},
             Case{"shadow ends", oneFilter(0, {0, 0, 0}, 0, 0, 5, 0x21), {88, 25}, backdrop},
             Case{"glow", oneFilter(2, {255, 0, 0}, 4, 0, 0, 0x21, 4), {80, 25}, {255, 0, 0}},
             Case{"blur softens the edge",
                  oneFilter(1, {}, 16, 0, 0, 0x08),
                  {20, 25},
                  {150, 150, 100}},
             Case{"bevel lights the top left",
                  oneFilter(3, {0, 0, 0}, 0, M_PI / 4, 2, 0xa1),
                  {20, 10},
                  {255, 255, 255}},
             Case{"bevel shades the bottom right",
                  oneFilter(3, {0, 0, 0}, 0, M_PI / 4, 2, 0xa1),
                  {79, 39},
                  {0, 0, 0}},
             Case{"colour matrix", colourMatrix, {50, 25}, {150, 200, 100}},
         }) {
        QImage img = drawBlended(0, c.filters);
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(near(img.pixel(c.probe), c.want, 30))
            << c.name << " " << std::hex << img.pixel(c.probe);
    }
}
