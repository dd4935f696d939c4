// Renders the real-world movies of the corpus and compares them with the
// reference images that lie beside them.
#include "platform/flash/parser.h"
#include "platform/flash/player.h"
#include "platform/flash/renderer.h"
#include "tests/platform/flash/movie_fixtures.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Ends in a slash because movie and image names are appended to it directly.
const std::string kCorpus = TUNAVO_CORPUS "/swf/";

// Passes when at most this many channel values differ by more than the tolerance. A pixel has four
// channels, so it can count up to four times.
struct Check {
    int tolerance;
    long outliers; // channel values allowed beyond the tolerance
};

// One row for each picture compared. A movie may have several rows, told apart by image, which is
// the middle part of the file name "movie.image.expected.png".
struct Reference {
    const char* movie;
    const char* image;
    int frame; // 1-based frame at which the reference was taken
    bool antialias;
    std::vector<Check> checks; // the reference's own, all must pass
    // Floors that only rise: the share of pixels our measure finds near (in
    // percent), and whether the reference's own checks pass.
    double nearFloor;
    // False does not demand a failure: the result is still counted and printed, but only true
    // makes a miss fail the test.
    bool strict;
};

// The comparisons the references were made for (stage size, scale 1).
const std::vector<Reference>& references() {
    // Several checks in a row bound the spread of the errors. With {0, 3000}, {32, 1300}, {64,
    // 300}, {110, 0}, up to 3000 channel values may differ at all, 300 of them by more than 64,
    // and none by more than 110.
    static const std::vector<Reference> refs = {
        {"ruffle_gradient_nonsequential_ratios", "output", 1, true, {{36, 1300}}, 98.4, true},
        {"ruffle_focal_radial", "output", 1, false, {{13, 0}}, 99.99, true},
        {"ruffle_gradient_reflect", "output", 1, false, {{1, 0}}, 99.99, true},
        {"ruffle_strokes_scale", "output", 1, true, {{5, 0}}, 98.7, false},
        {"ruffle_overlaps", "output", 1, false, {{0, 0}}, 99.9, false},
        {"ruffle_masks", "output", 1, false, {{0, 0}}, 99.9, false},
        {"ruffle_heavy_tesselation", "output", 1, false, {{0, 3}}, 99.6, false},
        {"ruffle_avm2_button_state", "output", 3, true, {{2, 900}}, 98.7, false},
        {"ruffle_cab_morph", "output", 4, false, {{0, 0}}, 100, true},
        {"ruffle_style_changes_in_html", "output", 1, false, {{0, 0}}, 99.7, false},
        {"shumway_gradientTransform", "output", 1, false, {{3, 0}}, 99.99, false},
        {"shumway_gradient", "output", 1, false, {{3, 0}}, 99.99, true},
        {"shumway_invalidClipDepth", "output", 1, false, {{0, 0}}, 100, true},
        {"shumway_acid-clip-2",
         "output",
         1,
         true,
         {{0, 3000}, {32, 1300}, {64, 300}, {110, 0}},
         99.8,
         false},
        {"shumway_acid-color-0", "output", 1, false, {{3, 3}}, 99.97, false},
        {"shumway_acid-chars", "output", 1, false, {{0, 0}}, 99.99, false},
        {"shumway_acid-text", "output", 1, false, {{0, 0}}, 98.9, false},
        {"shumway_acid-child", "frame5", 5, false, {{0, 0}}, 100, true},
        {"shumway_acid-child", "output", 10, false, {{0, 0}}, 100, true},
        {"gnash_simple_loop_test", "frame1", 2, false, {{1, 0}}, 100, true},
        {"gnash_simple_loop_test", "frame2", 3, false, {{1, 0}}, 100, true},
        {"gnash_simple_loop_test", "frame3", 4, false, {{1, 0}}, 100, true},
        {"gnash_simple_loop_test", "frame4", 5, false, {{1, 0}}, 100, true},
        {"gnash_simple_loop_test", "frame5", 6, false, {{1, 0}}, 100, true},
        {"gnash_simple_loop_test", "frame6", 7, false, {{1, 0}}, 100, true},
        {"gnash_simple_loop_test", "frame7", 8, false, {{1, 0}}, 100, true},
        {"gnash_missing_bitmap", "output", 30, false, {{0, 0}}, 100, true},
    };
    return refs;
}

// Our own looser measure, since our rasteriser is not Flash Player's: at
// least 97% of the pixels within 24 per channel, edges being where they differ.
constexpr int kNearTolerance = 24;
// Only feeds the summary count. What fails a row is its own nearFloor, and the floors in the table
// are all stricter than this.
constexpr double kNearShare = 0.97;

struct Diff {
    std::vector<long> beyond; // per check: channel values beyond its tolerance
    double nearShare = 0;
    QRect firstBeyond; // where the first check's outliers lie, to find what differs
};

// Walks the pixels of want, so got must be at least as large. Outliers are counted by channel but
// nearness by pixel: with differences of 30, 10, 0 and 0, a check of tolerance 0 gains two
// outliers, and the pixel is not near because its worst channel is over 24.
Diff compare(const QImage& got, const QImage& want, const std::vector<Check>& checks) {
    Diff d;
    d.beyond.assign(checks.size(), 0);
    long near = 0;
    const long total = long{want.width()} * want.height();
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            QRgb a = got.pixel(x, y), b = want.pixel(x, y);
            int ch[4] = {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b),
                         qAlpha(a) - qAlpha(b)};
            int worst = 0;
            for (int c : ch) {
                worst = std::max(worst, std::abs(c));
                for (size_t i = 0; i < checks.size(); ++i)
                    if (std::abs(c) > checks[i].tolerance)
                        ++d.beyond[i];
                // Grows a bounding box from single pixels, so matching pixels may lie inside it
                // too. It stays empty when nothing exceeds the first tolerance.
                if (!checks.empty() && std::abs(c) > checks[0].tolerance)
                    d.firstBeyond |= QRect(x, y, 1, 1);
            }
            if (worst <= kNearTolerance)
                ++near;
        }
    }
    // An image without pixels scores 0 instead of dividing by zero, and so misses its floor.
    d.nearShare = total ? double(near) / total : 0;
    return d;
}

// The frame number is passed on 1-based, as the table has it. The result gets the same pixel
// format as the reference image, so that alpha and colours compare like for like.
QImage renderFrame(const std::string& name, int frame, QSize size, bool antialias) {
    return fixtures::drawFrame(swf::loadMovieFile(kCorpus + name + ".swf"), frame, size, antialias)
        .convertToFormat(QImage::Format_ARGB32);
}

TEST(FlashCorpus, EveryMovieLoadsAndDrawsWithoutCrash) {
    QDir dir(QString::fromStdString(kCorpus), "*.swf");
    // Guards against a wrong path, with which the loop would have nothing to draw.
    ASSERT_GT(dir.count(), 20u);
    // A movie that does not load is skipped in the loop, and the comparison at the end allows for
    // exactly one such file. Adding another unloadable movie to the corpus breaks that count.
    int loaded = 0;
    for (const QString& f : dir.entryList()) {
        auto movie = swf::loadMovieFile((kCorpus + f.toStdString()));
        if (!movie)
            continue;
        ++loaded;
        swf::Player player(movie);
        swf::Renderer renderer(movie);
        // Drawn before each tick, so the first frame is included. The pictures are thrown away:
        // here only getting through matters.
        for (int i = 0; i < 40; ++i) {
            renderer.renderImage(player, QSize(120, 60), true);
            player.tick();
        }
    }
    // Only the empty file is no movie at all.
    EXPECT_EQ(loaded, static_cast<int>(dir.count()) - 1);
}

TEST(FlashCorpus, ReferenceImagesKeepMatching) {
    int strict = 0, near = 0;
    for (const Reference& ref : references()) {
        const std::string id = std::string(ref.movie) + "." + ref.image;
        QImage want(QString::fromStdString(kCorpus + id + ".expected.png"));
        ASSERT_FALSE(want.isNull()) << id;
        want = want.convertToFormat(QImage::Format_ARGB32);
        // Drawn at the reference's own size, which compare relies on to stay inside both images.
        QImage got = renderFrame(ref.movie, ref.frame, want.size(), ref.antialias);
        ASSERT_FALSE(got.isNull()) << id;
        Diff d = compare(got, want, ref.checks);
        bool ok = true;
        // Every check has to hold, and a count equal to the allowance still passes.
        for (size_t i = 0; i < ref.checks.size(); ++i)
            ok = ok && d.beyond[i] <= ref.checks[i].outliers;
        strict += ok;
        near += d.nearShare >= kNearShare;
        // The share is scaled to percent to match the floor. A floor of 99.99 lets one pixel in
        // 10,000 be off, and a floor of 100 none.
        EXPECT_GE(100 * d.nearShare, ref.nearFloor) << id << " fell below its floor";
        if (ref.strict) {
            EXPECT_TRUE(ok) << id << " no longer passes its own checks";
        }
        // Printed for passing rows too, so that a floor can be raised when the share has improved.
        std::printf("%-48s strict %-3s near %6.2f%%", id.c_str(), ok ? "yes" : "no",
                    100 * d.nearShare);
        for (size_t i = 0; i < ref.checks.size(); ++i)
            std::printf("  beyond %d: %ld/%ld", ref.checks[i].tolerance, d.beyond[i],
                        ref.checks[i].outliers);
        // Without outliers this prints as 0,0 0x0.
        const QRect& box = d.firstBeyond;
        std::printf("  at %d,%d %dx%d\n", box.x(), box.y(), box.width(), box.height());
        // Set to an existing directory, the variable collects our drawing of every row, matching
        // or not, for viewing beside the reference.
        if (const char* dump = std::getenv("FLASH_DUMP_DIR"))
            got.save(QString::fromStdString(std::string(dump) + "/" + id + ".png"));
    }
    std::printf("references: %zu, strict matches: %d, near matches: %d\n", references().size(),
                strict, near);
}

} // namespace
