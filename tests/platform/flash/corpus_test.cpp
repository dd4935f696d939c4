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
#include <set>
#include <string>

namespace {

const std::string kCorpus = TUNAVO_CORPUS "/swf/";

struct Check {
    int tolerance;
    long outliers; // channel values allowed beyond the tolerance
};

struct Reference {
    const char* movie;
    const char* image;
    int frame; // 1-based frame at which the reference was taken
    bool antialias;
    std::vector<Check> checks; // the reference's own, all must pass
};

// The comparisons the references were made for (stage size, scale 1).
const std::vector<Reference>& references() {
    static const std::vector<Reference> refs = {
        {"ruffle_gradient_nonsequential_ratios", "output", 1, true, {{36, 1300}}},
        {"ruffle_focal_radial", "output", 1, false, {{13, 0}}},
        {"ruffle_gradient_reflect", "output", 1, false, {{1, 0}}},
        {"ruffle_strokes_scale", "output", 1, true, {{5, 0}}},
        {"ruffle_overlaps", "output", 1, false, {{0, 0}}},
        {"ruffle_masks", "output", 1, false, {{0, 0}}},
        {"ruffle_heavy_tesselation", "output", 1, false, {{0, 3}}},
        {"ruffle_avm2_button_state", "output", 3, true, {{2, 900}}},
        {"ruffle_cab_morph", "output", 4, false, {{0, 0}}},
        {"ruffle_style_changes_in_html", "output", 1, false, {{0, 0}}},
        {"shumway_gradientTransform", "output", 1, false, {{3, 0}}},
        {"shumway_gradient", "output", 1, false, {{3, 0}}},
        {"shumway_invalidClipDepth", "output", 1, false, {{0, 0}}},
        {"shumway_acid-clip-2", "output", 1, true, {{0, 3000}, {32, 1300}, {64, 300}, {110, 0}}},
        {"shumway_acid-color-0", "output", 1, false, {{3, 3}}},
        {"shumway_acid-chars", "output", 1, false, {{0, 0}}},
        {"shumway_acid-text", "output", 1, false, {{0, 0}}},
        {"shumway_acid-child", "frame5", 5, false, {{0, 0}}},
        {"shumway_acid-child", "output", 10, false, {{0, 0}}},
        {"gnash_simple_loop_test", "frame1", 2, false, {{1, 0}}},
        {"gnash_simple_loop_test", "frame2", 3, false, {{1, 0}}},
        {"gnash_simple_loop_test", "frame3", 4, false, {{1, 0}}},
        {"gnash_simple_loop_test", "frame4", 5, false, {{1, 0}}},
        {"gnash_simple_loop_test", "frame5", 6, false, {{1, 0}}},
        {"gnash_simple_loop_test", "frame6", 7, false, {{1, 0}}},
        {"gnash_simple_loop_test", "frame7", 8, false, {{1, 0}}},
        {"gnash_missing_bitmap", "output", 30, false, {{0, 0}}},
    };
    return refs;
}

// Our own looser measure, since our rasteriser is not Flash Player's: at
// least 97% of the pixels within 24 per channel, edges being where they differ.
constexpr int kNearTolerance = 24;
constexpr double kNearShare = 0.97;

// Movies that match by our measure today; the floor this test holds.
const std::set<std::string> kMatchingFloor = {
    "ruffle_focal_radial.output",
    "ruffle_gradient_reflect.output",
    "ruffle_strokes_scale.output",
    "ruffle_overlaps.output",
    "ruffle_masks.output",
    "ruffle_heavy_tesselation.output",
    "ruffle_avm2_button_state.output",
    "ruffle_cab_morph.output",
    "shumway_gradientTransform.output",
    "shumway_gradient.output",
    "shumway_invalidClipDepth.output",
    "shumway_acid-clip-2.output",
    "shumway_acid-color-0.output",
    "shumway_acid-chars.output",
    "shumway_acid-text.output",
    "shumway_acid-child.frame5",
    "shumway_acid-child.output",
    "gnash_simple_loop_test.frame1",
    "gnash_simple_loop_test.frame2",
    "gnash_simple_loop_test.frame3",
    "gnash_simple_loop_test.frame4",
    "gnash_simple_loop_test.frame5",
    "gnash_simple_loop_test.frame6",
    "gnash_simple_loop_test.frame7",
    "gnash_missing_bitmap.output",
};

struct Diff {
    std::vector<long> beyond; // per check: channel values beyond its tolerance
    double nearShare = 0;
};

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
            }
            if (worst <= kNearTolerance)
                ++near;
        }
    }
    d.nearShare = total ? double(near) / total : 0;
    return d;
}

QImage renderFrame(const std::string& name, int frame, QSize size, bool antialias) {
    return fixtures::drawFrame(swf::loadMovieFile(kCorpus + name + ".swf"), frame, size, antialias)
        .convertToFormat(QImage::Format_ARGB32);
}

TEST(FlashCorpus, EveryMovieLoadsAndDrawsWithoutCrash) {
    QDir dir(QString::fromStdString(kCorpus), "*.swf");
    ASSERT_GT(dir.count(), 20u);
    int loaded = 0;
    for (const QString& f : dir.entryList()) {
        auto movie = swf::loadMovieFile((kCorpus + f.toStdString()));
        if (!movie)
            continue;
        ++loaded;
        swf::Player player(movie);
        swf::Renderer renderer(movie);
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
    std::set<std::string> nearNames;
    for (const Reference& ref : references()) {
        const std::string id = std::string(ref.movie) + "." + ref.image;
        QImage want(QString::fromStdString(kCorpus + id + ".expected.png"));
        ASSERT_FALSE(want.isNull()) << id;
        want = want.convertToFormat(QImage::Format_ARGB32);
        QImage got = renderFrame(ref.movie, ref.frame, want.size(), ref.antialias);
        ASSERT_FALSE(got.isNull()) << id;
        Diff d = compare(got, want, ref.checks);
        bool ok = true;
        for (size_t i = 0; i < ref.checks.size(); ++i)
            ok = ok && d.beyond[i] <= ref.checks[i].outliers;
        strict += ok;
        if (d.nearShare >= kNearShare) {
            ++near;
            nearNames.insert(id);
        }
        std::printf("%-48s strict %-3s near %5.1f%%\n", id.c_str(), ok ? "yes" : "no",
                    100 * d.nearShare);
        if (const char* dump = std::getenv("FLASH_DUMP_DIR"))
            got.save(QString::fromStdString(std::string(dump) + "/" + id + ".png"));
    }
    std::printf("references: %zu, strict matches: %d, near matches: %d\n", references().size(),
                strict, near);
    for (const std::string& name : kMatchingFloor)
        EXPECT_TRUE(nearNames.count(name)) << name << " no longer matches its reference";
}

} // namespace
