// Movies made to take the player's memory, each as a hostile ad service could
// send it: every one is cut or refused within the movie's budgets, and what was
// read before the budget ended still shows.
#include "platform/flash/limits.h"
#include "tests/platform/flash/hostile_movies.h"
#include "tests/platform/flash/movie_fixtures.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace fixtures;
namespace limits = swf::limits;

size_t statusKb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stoul(line.substr(field.size()));
    return 0;
}

// The most resident memory `work` adds to the process, in bytes: the kernel's
// high-water mark is reset before it, and freed memory given back.
size_t peakGrowth(const std::function<void()>& work) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const size_t before = statusKb("VmRSS:");
    work();
    const size_t peak = statusKb("VmHWM:");
    return peak > before ? (peak - before) * 1024 : 0;
}

size_t bitmapsKept(const swf::Movie& movie) {
    size_t n = 0;
    for (const auto& [id, ch] : movie.dictionary)
        n += ch.kind == swf::Character::Kind::kBitmap;
    return n;
}

TEST(FlashHostileMovies, AreCutOrRefusedWithinTheBudgets) {
    const uint32_t side = limits::kMaxBitmapSide;
    const uint32_t capH = limits::kMaxBitmapPixels / side;
    const size_t atCap = limits::kMaxTotalBitmapPixels / limits::kMaxBitmapPixels;
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        bool cut;           // reading stopped at the record budget
        size_t actions;     // actions kept in the first frame
        size_t bitmaps;     // bitmaps kept
        bool draw;          // drawing budgets are the renderer's, counted in its own tests
        bool black = false; // the frame shows a black bitmap at its centre
    };
    const Case cases[] = {
        {"one DoAction of 15 MiB of one-byte actions",
         [] { return hostile::oneByteActions(15u << 20); }, false, limits::kMaxActionsPerFrame, 0,
         true},
        {"15 MiB of RemoveObject2", [] { return hostile::removeObjects((15u << 20) / 4); }, true, 0,
         0, true},
        {"40 DefineBitsJPEG2 of 4096x4096 PNGs",
         [&] { return hostile::pngBitmaps(40, side, side); }, false, 0, 0, true},
        {"40 DefineBitsJPEG2 of PNGs at the pixel cap",
         [&] { return hostile::pngBitmaps(40, side, capH); }, false, 0, atCap, true, true},
        {"4 bitmaps at the pixel cap under 4 colour transforms",
         [&] { return hostile::tintedBitmaps(4, side, capH, 4); }, false, 0, atCap, true},
        {"one shape of 100,000 edges placed 2,000 times",
         [] { return hostile::edgeShape(100000, 2000); }, false, 0, 0, false},
    };
    // What one movie may add: every budget spent at once, with the frame and
    // the working memory of Qt's image readers and painter beside them.
    const size_t bound = limits::kMaxRecordBytes + limits::kMaxTotalBitmapPixels * 4 +
                         limits::kMaxTintedBytes + limits::kMaxJpegWorkBytes + (48u << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.make();
        std::shared_ptr<const swf::Movie> movie;
        QImage frame;
        const auto start = std::chrono::steady_clock::now();
        const size_t growth = peakGrowth([&] {
            movie = parse(file);
            if (!movie)
                return;
            swf::Player player(movie);
            swf::Renderer renderer(movie);
            for (int i = 0; i < 3; ++i) {
                if (c.draw)
                    frame = renderer.renderImage(player, QSize(275, 200), true);
                player.tick();
            }
        });
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(movie);
        EXPECT_EQ(movie->cut, c.cut);
        ASSERT_FALSE(movie->timeline.frames.empty());
        EXPECT_EQ(movie->timeline.frames[0].actions.size(), c.actions);
        EXPECT_EQ(bitmapsKept(*movie), c.bitmaps);
        if (c.draw) {
            EXPECT_EQ(near(frame.pixel(137, 100), QColor(0, 0, 0)), c.black);
        }
        EXPECT_LE(growth, bound) << growth / 1048576 << " MiB";
        // Generous: a bound against hanging, not a timing goal (the benchmark has those).
        EXPECT_LT(took, std::chrono::seconds(60));
        movie.reset();
    }
}

TEST(FlashHostileMovies, WhatWasReadBeforeTheCutShows) {
    // A red square on the first frame, a blue one on the second, then frames
    // of as many one-byte actions as one frame keeps, more than the budget
    // holds: reading stops in them, and the frames before still show.
    swfw::MovieWriter m(kStageW, kStageH, 12);
    m.add(32, rectShape(1, 3, 0, 0, kStageW, kStageH, solid(255, 0, 0)));
    m.add(32, rectShape(2, 3, 0, 0, kStageW, kStageH, solid(0, 0, 255)));
    m.add(26, place(1, 1));
    m.showFrame();
    m.add(26, place(2, 2));
    m.showFrame();
    Bytes actions(limits::kMaxActionsPerFrame, 0x06);
    actions.push_back(0);
    const size_t frames = limits::kMaxRecordBytes / sizeof(swf::Action) / actions.size() + 2;
    for (size_t i = 0; i < frames; ++i) {
        m.add(12, actions);
        m.showFrame();
    }
    auto movie = parse(m.finish('C'));
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->cut);
    const auto& read = movie->timeline.frames;
    ASSERT_GT(read.size(), 3u);
    EXPECT_LT(read.size(), frames + 2);
    EXPECT_EQ(read[2].actions.size(), limits::kMaxActionsPerFrame);
    EXPECT_TRUE(near(drawFrame(movie, 1, QSize(100, 50), false).pixel(50, 25), QColor(255, 0, 0)));
    EXPECT_TRUE(near(drawFrame(movie, 2, QSize(100, 50), false).pixel(50, 25), QColor(0, 0, 255)));
}

} // namespace
