// A frame is drawn within its budget of path segments and pixels or dropped:
// movies that pile up drawing each their own way are dropped once the budget
// is spent, and the same movies built light are drawn whole.
#include "platform/flash/limits.h"
#include "tests/platform/flash/heavy_drawing.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using fixtures::Bytes;
using fixtures::parse;
using swf::limits::kMaxFramePixels;
using swf::limits::kMaxFrameSegments;

// 400 x 200 device pixels: the 2000 x 1000 twip stage at a fifth.
const QSize kSize(400, 200);
constexpr double kStagePixels = 400.0 * 200;

struct Case {
    const char* name;
    Bytes heavy, light;
    double work; // what the heavy frame asks for, in budgets (the larger of the two)
};

std::vector<Case> cases() {
    return {
        {"one shape of many edges placed many times", heavy::manyEdges(10000, 2000),
         heavy::manyEdges(1000, 10), 10000.0 * 2000 / kMaxFrameSegments},
        {"the stage filled over and over", heavy::overdraw(5000, false), heavy::overdraw(10, false),
         5000 * kStagePixels / kMaxFramePixels},
        {"gradients over the stage over and over", heavy::overdraw(2000, true),
         heavy::overdraw(10, true), 2 * 2000 * kStagePixels / kMaxFramePixels},
        {"buttons of buttons, six deep", heavy::nestedButtons(40, 6), heavy::nestedButtons(3, 3),
         40.0 * 40 * 40 * 40 * 40 * 40 / kMaxFrameSegments},
        {"a turned bitmap smoothed over the stage many times", heavy::turnedBitmaps(5000),
         heavy::turnedBitmaps(3), 5000 * kStagePixels / kMaxFramePixels},
        {"a mask of many edges over many objects", heavy::bigMask(2000, 500),
         heavy::bigMask(100, 5), 2000.0 * 200 * 500 / kMaxFrameSegments},
    };
}

struct Drawn {
    bool finished;
    swf::Renderer::Work work;
    QImage image;
    QRgb background;
};

Drawn draw(const Bytes& file, const std::atomic<bool>* cancel = nullptr) {
    auto movie = parse(file);
    if (!movie) {
        ADD_FAILURE() << "not read";
        return {false, {}, {}, 0};
    }
    swf::Player player(movie);
    swf::Renderer renderer(movie);
    renderer.setCancelFlag(cancel);
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const bool finished = renderer.render(player, painter, QRect(QPoint(0, 0), kSize), true);
    painter.end();
    EXPECT_EQ(finished, !renderer.dropped());
    const swf::Rgba bg = movie->background;
    return {finished, renderer.work(), image, qRgb(bg.r, bg.g, bg.b)};
}

TEST(FlashDrawBudget, HeavyFramesAreDroppedWithinTheBudgetAndTheirLightKinDrawnWhole) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.work, 4) << "not heavy enough to show the budget";
        const Drawn heavy = draw(c.heavy);
        EXPECT_FALSE(heavy.finished);
        EXPECT_LE(heavy.work.segments, kMaxFrameSegments);
        EXPECT_LE(heavy.work.pixels, kMaxFramePixels);

        const Drawn light = draw(c.light);
        EXPECT_TRUE(light.finished);
        // Something besides the background shows.
        bool drawn = false;
        for (int y = 0; y < kSize.height() && !drawn; ++y)
            for (int x = 0; x < kSize.width() && !drawn; ++x)
                drawn = light.image.pixel(x, y) != light.background;
        EXPECT_TRUE(drawn);
    }
}

TEST(FlashDrawBudget, CancelledFrameStopsBeforeItsFirstPiece) {
    const Bytes movie = heavy::manyEdges(1000, 10);
    std::atomic<bool> cancel{true};
    const Drawn cancelled = draw(movie, &cancel);
    EXPECT_FALSE(cancelled.finished);
    EXPECT_EQ(cancelled.work.segments, 0u);
    cancel = false;
    const Drawn whole = draw(movie, &cancel);
    EXPECT_TRUE(whole.finished);
    EXPECT_GE(whole.work.segments, 1000u * 10);
}

} // namespace
