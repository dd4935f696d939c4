// Movies from the network: cut short, corrupted, oversized or built to exhaust
// us. Each must be refused or drawn as far as it is valid, in bounded time and memory.
#include "platform/flash/limits.h"
#include "platform/flash/swf_file.h"
#include "tests/platform/flash/movie_fixtures.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

using namespace fixtures;
using swfw::BitWriter;
using swfw::MovieWriter;

// Two frames of shapes, a sprite, text-free but with a gradient and a line.
Bytes sampleMovie(char compression) {
    MovieWriter m(kStageW, kStageH, 12);
    m.add(9, background(255, 255, 255));
    m.add(32, rectShape(1, 3, 0, 0, 1000, 1000, solid(255, 0, 0)));
    // Shape 2 carries the gradient fill and the line style. It lies from 1000 to 2000 twips
    // across, beside the red shape 1 and not over it.
    swfw::ShapeWriter s(3);
    swfw::Fill g;
    g.kind = swfw::Fill::Kind::kLinear;
    g.m = {0.05, 0, 0, 0.05, 500, 500};
    g.stops = {{0, {0, 0, 0}}, {255, {0, 255, 0}}};
    const uint32_t fill = s.addFill(g), line = s.addLine({40, {0, 0, 255}});
    s.rectangle(1000, 0, 2000, 1000, fill, line);
    m.add(32, s.defineShape(2));
    // Sprite 3 has a one-frame timeline of its own, which puts shape 2 at depth 1. The second main
    // frame places the sprite, so damaged bytes can also land in a nested tag list.
    BitWriter sprite;
    sprite.u16(3);
    sprite.u16(1);
    sprite.bytes(swfw::tag(26, place(1, 2)));
    sprite.bytes(swfw::tag(1, {}));
    sprite.bytes(swfw::tag(0, {}));
    m.add(39, sprite.take());
    m.add(26, place(1, 1));
    m.showFrame();
    m.add(26, place(2, 3));
    m.showFrame();
    return m.finish(compression);
}

// Asserts nothing: a refused movie is as good a result as a drawn one, and the test fails only by
// a crash, a sanitizer report or a hang. Four rounds take the intact two-frame sample past its
// last frame.
void exercise(const Bytes& data) {
    auto movie = parse(data);
    if (!movie)
        return;
    swf::Player player(movie);
    swf::Renderer renderer(movie);
    for (int i = 0; i < 4; ++i) {
        renderer.renderImage(player, QSize(40, 20), true);
        player.tick();
    }
}

TEST(FlashBadInput, EveryTruncationIsReadAsFarAsItGoes) {
    for (char compression : {'F', 'C', 'Z'}) {
        const Bytes full = sampleMovie(compression);
        ASSERT_TRUE(parse(full)) << compression;
        // Every proper prefix is tried, from no bytes at all to one byte short, so cuts fall
        // inside the signature, the length field, tag headers and the compressed stream.
        for (size_t n = 0; n < full.size(); ++n)
            exercise(Bytes(full.begin(), full.begin() + static_cast<long>(n)));
    }
    // Cut after the first ShowFrame: the first frame still shows.
    const Bytes full = sampleMovie('F');
    // Uncompressed, so that dropping bytes from the end takes away only the last tags. The header
    // still claims the full length, which the reader has to tolerate.
    const Bytes cut(full.begin(), full.end() - 12);
    QImage img = render(cut);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(near(img.pixel(25, 25), QColor(255, 0, 0)));
}

TEST(FlashBadInput, SeededGarbageNeverCrashes) {
    // The fixed seed makes a failure repeatable. Both compressions draw from the one generator, so
    // changing the number of rounds or the draws in a round also changes the inputs that 'C' gets.
    std::mt19937 rng(20261214);
    for (char compression : {'F', 'C'}) {
        const Bytes base = sampleMovie(compression);
        for (int round = 0; round < 3000; ++round) {
            Bytes data = base;
            // One to eight bytes are overwritten. Positions may repeat and a byte may get its old
            // value, so a round can do less damage than this number says.
            const int flips = 1 + static_cast<int>(rng() % 8);
            for (int i = 0; i < flips; ++i) {
                // Leave the signature alone so that the body gets read.
                const size_t at = 3 + rng() % (data.size() - 3);
                data[at] = static_cast<uint8_t>(rng());
            }
            // A quarter of the rounds are cut as well, to between 3 bytes and one less than the
            // full size, which keeps the signature.
            if (rng() % 4 == 0)
                data.resize(3 + rng() % (data.size() - 3));
            exercise(data);
        }
    }
}

// Builds the eight-byte file header, with the length stored low byte first. The length counts the
// header too: a body of 4096 bytes is claimed as 8 + 4096.
Bytes header(char sig, uint32_t length) {
    return {static_cast<uint8_t>(sig),
            'W',
            'S',
            8,
            static_cast<uint8_t>(length),
            static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length >> 16),
            static_cast<uint8_t>(length >> 24)};
}

TEST(FlashBadInput, OversizedMoviesAreRefused) {
    // A stage beyond the cap.
    MovieWriter huge(swf::limits::kMaxStageTwips + 20, 1000, 12);
    huge.showFrame();
    EXPECT_FALSE(parse(huge.finish()));
    // A compressed body that claims more than the decompression cap.
    Bytes bomb = sampleMovie('C');
    // Eight of the nine extra bytes are the header, so the claim is for a body one byte over the
    // cap. The stream itself stays small: the claim alone must lead to the refusal.
    const uint32_t claimed = static_cast<uint32_t>(swf::limits::kMaxDecompressedBytes + 9);
    for (int i = 0; i < 4; ++i)
        bomb[4 + i] = static_cast<uint8_t>(claimed >> (8 * i));
    EXPECT_FALSE(parse(bomb));
    // A zlib stream of zeros far beyond a small claim stops at the claim.
    {
        // 65536 bytes, sixteen times the 4096 that the header will claim. A valid stage rectangle
        // goes at the front so that the shortened body still parses as a movie.
        Bytes zeros(64u << 10, 0);
        BitWriter w;
        swfw::rect(w, 0, 2000, 0, 1000);
        Bytes head = w.take();
        std::copy(head.begin(), head.end(), zeros.begin());
        // In and out: first the room in z, then the compressed length. Only that many bytes of z
        // are appended to the file below.
        uLongf size = compressBound(static_cast<uLong>(zeros.size()));
        Bytes z(size);
        ASSERT_EQ(compress2(z.data(), &size, zeros.data(), static_cast<uLong>(zeros.size()), 9),
                  Z_OK);
        Bytes file = header('C', 8 + 4096);
        file.insert(file.end(), z.begin(), z.begin() + static_cast<long>(size));
        swf::SwfFile body;
        ASSERT_TRUE(swf::readSwfFile(file.data(), file.size(), body));
        EXPECT_EQ(body.body.size(), 4096u);
        auto movie = parse(file);
        ASSERT_TRUE(movie);
        EXPECT_EQ(movie->frameSize.width(), 2000);
    }
    // Not a movie at all.
    for (const Bytes& junk : {Bytes{}, Bytes{'F', 'W', 'S'}, header('X', 100), header('F', 3)})
        EXPECT_FALSE(parse(junk));
}

TEST(FlashBadInput, BitmapsBeyondTheCapsAreLeftOut) {
    struct Case {
        uint16_t w, h;
        bool kept;
    };
    // One case is within the caps, one has a single side too long though its area is small, one
    // has 16 million pixels, and one has no width.
    for (const Case& c :
         {Case{64, 64, true}, Case{uint16_t(swf::limits::kMaxBitmapSide + 1), 1, false},
          Case{4000, 4000, false}, Case{0, 10, false}}) {
        MovieWriter m(kStageW, kStageH, 12);
        BitWriter w;
        w.u16(1);
        w.u8(5);
        w.u16(c.w);
        w.u16(c.h);
        w.bytes({0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}); // an empty zlib stream
        m.add(36, w.take());
        m.showFrame();
        auto movie = parse(m.finish());
        // The movie must load in every case: a bitmap over the caps costs only itself, and find(1)
        // tells whether it was kept.
        ASSERT_TRUE(movie);
        EXPECT_EQ(movie->find(1) != nullptr, c.kept) << c.w << "x" << c.h;
    }
}

TEST(FlashBadInput, SpritesPlacingThemselvesStayBounded) {
    MovieWriter m(kStageW, kStageH, 12);
    m.add(32, rectShape(1, 3, 0, 0, 100, 100, solid(255, 0, 0)));
    BitWriter sprite; // sprite 2 places 200 copies of itself and the shape
    sprite.u16(2);
    sprite.u16(1);
    sprite.bytes(swfw::tag(26, place(1, 1)));
    // Depths 2 to 201 make 200 copies, each holding 200 more: without a cap the count would
    // multiply by 200 at every level.
    for (uint16_t d = 2; d < 202; ++d)
        sprite.bytes(swfw::tag(26, place(d, 2, 10, 10)));
    sprite.bytes(swfw::tag(1, {}));
    sprite.bytes(swfw::tag(0, {}));
    m.add(39, sprite.take());
    m.add(26, place(1, 2));
    m.showFrame();
    auto movie = parse(m.finish());
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    EXPECT_LE(player.instanceCount(), swf::limits::kMaxInstances);
    // More than 200 shows that self-placement is followed below the first level and ended by the
    // cap, not refused outright.
    EXPECT_GT(player.instanceCount(), 200u);
    swf::Renderer renderer(movie);
    player.tick();
    QImage img = renderer.renderImage(player, QSize(100, 50), false);
    EXPECT_TRUE(near(img.pixel(2, 2), QColor(255, 0, 0)));
}

// Inputs the fuzzer once found slow or crashing, and its minimised corpus.
TEST(FlashBadInput, FuzzFindingsAndCorpusStayHarmless) {
    QDirIterator it(FLASH_FUZZ_CASES, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        SCOPED_TRACE(path.toStdString());
        exercise(Bytes(bytes.begin(), bytes.end()));
        ++files;
    }
    // A wrong or empty directory would otherwise pass without a single file having been tried.
    EXPECT_GT(files, 100);
}

} // namespace
