// Frames shown from the cache, and only their changed parts put on a screen
// that keeps the frame before, give the pixels of a fresh full drawing.
#include "platform/flash/frame_cache.h"
#include "platform/flash/limits.h"
#include "platform/flash/parser.h"
#include "platform/flash/player.h"
#include "platform/flash/renderer.h"
#include "platform/flash/tint_cache.h"
#include "tests/platform/flash/movie_fixtures.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* movie; // under the source tree
    QSize size;        // the strip, in logical pixels
    qreal ratio;
};

class FrameCacheMatchesFreshRender : public ::testing::TestWithParam<Case> {};

// Two loops of every movie: the first draws, the second comes from the cache.
TEST_P(FrameCacheMatchesFreshRender, EveryFrameOfTwoLoops) {
    const Case& c = GetParam();
    auto movie = swf::loadMovieFile(std::string(TUNAVO_SOURCE_DIR "/") + c.movie);
    ASSERT_TRUE(movie) << c.movie;
    swf::Player cached(movie), fresh(movie);
    swf::Renderer cachedRenderer(movie), freshRenderer(movie);
    swf::FrameCache cache;
    const QSize pixels = c.size * c.ratio;

    auto shown = cache.frame(cachedRenderer, cached, c.size, c.ratio, true);
    QImage screen = shown->image.copy();
    const int frames = static_cast<int>(movie->timeline.frames.size());
    ASSERT_TRUE(cached.animating()) << c.movie;
    for (int step = 1; step <= 2 * frames + 24; ++step) {
        cached.tick();
        fresh.tick();
        auto next = cache.frame(cachedRenderer, cached, c.size, c.ratio, true);
        // What a widget would send: only the changed part, over what it shows.
        QPainter p(&screen);
        for (const QRect& r : cache.changed(*shown, *next)) {
            const QRectF device(r.x() * c.ratio, r.y() * c.ratio, r.width() * c.ratio,
                                r.height() * c.ratio);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(r, next->image, device);
        }
        p.end();
        shown = next;

        QImage expected(pixels, QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(c.ratio);
        QPainter q(&expected);
        freshRenderer.render(fresh, q, QRect(QPoint(0, 0), c.size), true);
        q.end();
        ASSERT_EQ(screen, expected.convertToFormat(QImage::Format_RGB32))
            << c.movie << " step " << step << " frame " << fresh.currentFrame();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Movies, FrameCacheMatchesFreshRender,
    ::testing::Values(Case{"assets/locflash.swf", {337, 44}, 1},
                      Case{"assets/locflash.swf", {337, 44}, 2},
                      Case{"tests/data/corpus/swf/gnash_simple_loop_test.swf", {160, 120}, 1},
                      Case{"tests/data/corpus/swf/jpexs_timeline.swf", {200, 150}, 1},
                      Case{"tests/data/corpus/swf/shumway_acid-child.swf", {200, 150}, 1},
                      Case{"tests/data/corpus/swf/ruffle_cab_morph.swf", {200, 150}, 1},
                      Case{"tests/data/corpus/swf/jpexs_f5_template.swf", {200, 150}, 1}));

TEST(FrameCache, LoopingBannerIsDrawnOnceAFrame) {
    auto movie = swf::loadMovieFile(TUNAVO_SOURCE_DIR "/assets/locflash.swf");
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    swf::Renderer renderer(movie);
    swf::FrameCache cache;
    const size_t frames = movie->timeline.frames.size();
    for (size_t i = 0; i < 3 * frames; ++i) {
        cache.frame(renderer, player, {337, 44}, 1, true);
        player.tick();
    }
    EXPECT_EQ(cache.draws(), frames);
    EXPECT_EQ(cache.frames(), frames);
}

TEST(FrameCache, BeyondItsBudgetFramesAreDrawnEachTime) {
    auto movie = swf::loadMovieFile(TUNAVO_SOURCE_DIR "/assets/locflash.swf");
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    swf::Renderer renderer(movie);
    const size_t frameBytes = size_t{337} * 44 * 4;
    swf::FrameCache cache(3 * frameBytes);
    const size_t frames = movie->timeline.frames.size();
    for (size_t i = 0; i < 2 * frames; ++i) {
        cache.frame(renderer, player, {337, 44}, 1, true);
        player.tick();
    }
    EXPECT_EQ(cache.frames(), 3u);
    EXPECT_LE(cache.bytes(), 3 * frameBytes);
    EXPECT_EQ(cache.draws(), 2 * frames - 3);
}

TEST(ChangedPixels, FindsEachChangedRunOfColumns) {
    QImage a(100, 20, QImage::Format_RGB32);
    a.fill(Qt::black);
    EXPECT_TRUE(swf::changedPixels(a, a).isEmpty());
    QImage b = a.copy();
    b.setPixel(3, 4, 0xffffffff);   // first strip
    b.setPixel(40, 10, 0xffffffff); // third strip, after one unchanged strip: joined
    b.setPixel(95, 15, 0xffffffff); // last strip, far off: a rectangle of its own
    const QRegion r = swf::changedPixels(a, b);
    for (const QPoint& p : {QPoint(3, 4), QPoint(40, 10), QPoint(95, 15)})
        EXPECT_TRUE(r.contains(p)) << p.x();
    EXPECT_FALSE(r.contains(QPoint(70, 10)));
    EXPECT_FALSE(r.contains(QPoint(3, 0)));
    EXPECT_EQ(r.boundingRect(), QRect(0, 4, 96, 12));
}

// Tinted copies stay within the cache's bytes however many bitmaps and tints
// a movie draws; the least recently used make way, and one larger than the
// whole cache is drawn once and not kept.
TEST(TintCache, KeepsItsCopiesWithinItsBytes) {
    swf::Bitmap bitmaps[3];
    const QImage source(100, 100, QImage::Format_ARGB32_Premultiplied);
    const size_t copy = static_cast<size_t>(source.sizeInBytes()) + swf::TintCache::kEntryBytes;
    swf::TintCache cache(3 * copy);
    auto tint = [](int n) {
        swf::ColorTransform cx;
        cx.add[0] = static_cast<int16_t>(n);
        return cx;
    };
    for (const swf::Bitmap& bm : bitmaps)
        for (int n = 1; n <= 4; ++n)
            EXPECT_FALSE(cache.tinted(bm, source, tint(n)).isNull());
    EXPECT_EQ(cache.made(), 12u);
    EXPECT_EQ(cache.copies(), 3u);
    EXPECT_LE(cache.bytes(), 3 * copy);
    // The last three are kept: drawn again, none is made anew; the first is.
    for (int n = 2; n <= 4; ++n)
        cache.tinted(bitmaps[2], source, tint(n));
    EXPECT_EQ(cache.made(), 12u);
    cache.tinted(bitmaps[0], source, tint(1));
    EXPECT_EQ(cache.made(), 13u);
    EXPECT_EQ(cache.copies(), 3u);

    const QImage big(200, 200, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(cache.tinted(bitmaps[1], big, tint(9)).size(), big.size());
    EXPECT_EQ(cache.copies(), 3u);
    EXPECT_LE(cache.bytes(), 3 * copy);
}

// A bitmap with more pixels than one copy has is tinted at a reduced size, its
// shape kept, so that a movie tinting big bitmaps many ways keeps its copies.
TEST(TintCache, BigBitmapsAreTintedSmaller) {
    swf::Bitmap bitmap;
    QImage source(3000, 1000, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::white);
    swf::TintCache cache(swf::limits::kMaxTintedBytes);
    swf::ColorTransform cx;
    cx.mul[0] = 0;
    const QImage copy = cache.tinted(bitmap, source, cx);
    EXPECT_LE(uint64_t(copy.width()) * copy.height(), swf::limits::kMaxTintedCopyPixels);
    EXPECT_NEAR(double(copy.width()) / copy.height(), 3.0, 0.01);
    EXPECT_EQ(copy.pixel(copy.width() - 1, copy.height() - 1), qRgb(0, 255, 255));
}

// A tint maps each channel of the unpremultiplied colour, alpha included.
TEST(TintCache, TintsEachChannel) {
    QImage source(2, 1, QImage::Format_ARGB32_Premultiplied);
    source.setPixel(0, 0, qPremultiply(qRgba(200, 100, 50, 255)));
    source.setPixel(1, 0, qPremultiply(qRgba(200, 100, 50, 128)));
    swf::ColorTransform cx;
    cx.mul[0] = 128; // red halved
    cx.add[2] = 100; // blue up
    cx.mul[3] = 512; // alpha doubled
    const QImage out = swf::applyCxform(source, cx);
    const QRgb opaque = out.pixel(0, 0), half = out.pixel(1, 0);
    EXPECT_EQ(qRed(opaque), 100);
    EXPECT_EQ(qGreen(opaque), 100);
    EXPECT_EQ(qBlue(opaque), 150);
    EXPECT_EQ(qAlpha(half), 255);
    EXPECT_NEAR(qRed(half), 100, 2);
    EXPECT_NEAR(qBlue(half), 150, 2);
}

} // namespace

// Frames whose objects differ only by blend mode or filters are different
// pictures: the cache must draw each, not show the first for both.
TEST(FrameCache, BlendModeAndFiltersArePartOfAFrame) {
    using namespace fixtures;
    swfw::MovieWriter m(kStageW, kStageH, 12);
    addBackdropAndSquare(m);
    swfw::Place p;
    p.depth = 2;
    p.characterId = 2;
    m.add(70, swfw::placeObject3(p));
    m.showFrame();
    p.characterId = 0;
    p.move = true;
    p.blendMode = 3; // multiply
    m.add(70, swfw::placeObject3(p));
    m.showFrame();
    p.blendMode = 0;
    p.filters = {1, 1, 0, 0, 4, 0, 0, 0, 4, 0, 1 << 3}; // one blur, 4 px each way, one pass
    m.add(70, swfw::placeObject3(p));
    m.showFrame();
    auto movie = parse(m.finish());
    ASSERT_TRUE(movie);

    swf::Player cached(movie), fresh(movie);
    swf::Renderer cachedRenderer(movie), freshRenderer(movie);
    swf::FrameCache cache;
    const QSize size(100, 50);
    std::vector<QImage> seen;
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        const QImage shown = cache.frame(cachedRenderer, cached, size, 1, false)->image;
        const QImage expected = freshRenderer.renderImage(fresh, size, false);
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
                  expected.convertToFormat(QImage::Format_RGB32));
        for (const QImage& before : seen)
            EXPECT_NE(before, shown);
        seen.push_back(shown);
        cached.tick();
        fresh.tick();
    }
    EXPECT_EQ(3u, cache.draws());
}
