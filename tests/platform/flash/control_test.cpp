// The banner widget under the offscreen platform: loading, the empty strip,
// Stop/Play, looping, clicks, the context menu, and a window that stays live
// whatever the movie draws.
#include "platform/flash/flash_control.h"
#include "platform/flash/limits.h"
#include "platform/flash/parser.h"
#include "tests/platform/flash/heavy_drawing.h"
#include "tests/platform/flash/movie_fixtures.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Waits go through QTest::qWaitFor under ASSERT_TRUE: a QTRY_ macro that
// times out returns from a GoogleTest test without failing it.

using namespace fixtures;
using swfw::BitWriter;
using swfw::MovieWriter;

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

// Frames alternate a full-stage red and blue rectangle, at 50 frames a second.
Bytes twoColourMovie(int frames, const Bytes& firstFrameActions = {}) {
    MovieWriter m(kStageW, kStageH, 50);
    m.add(32, rectShape(1, 3, 0, 0, kStageW, kStageH, solid(255, 0, 0)));
    m.add(32, rectShape(2, 3, 0, 0, kStageW, kStageH, solid(0, 0, 255)));
    for (int f = 0; f < frames; ++f) {
        if (f > 0)
            m.add(28, [] {
                BitWriter w;
                w.u16(1);
                return w.take();
            }());
        m.add(26, place(1, f % 2 ? 2 : 1));
        if (f == 0 && !firstFrameActions.empty())
            m.add(12, firstFrameActions);
        m.showFrame();
    }
    return m.finish('C');
}

// getURL("<url>", "_blank") on release of a button covering the stage.
Bytes buttonMovie(const std::string& url) {
    MovieWriter m(kStageW, kStageH, 12);
    m.add(32, rectShape(1, 3, 0, 0, kStageW, kStageH, solid(0, 128, 0)));
    m.add(32, rectShape(3, 3, 0, 0, kStageW, kStageH, solid(255, 0, 0)));
    m.add(32, rectShape(4, 3, 0, 0, kStageW, kStageH, solid(0, 0, 255)));
    BitWriter b;
    b.u16(2);
    b.u8(0);
    BitWriter records;
    const int16_t mul[4] = {256, 256, 256, 256}, add[4] = {0, 0, 0, 0};
    // Green when up (and its hit area), red when the pointer is over, blue when down.
    for (auto [states, id] : {std::pair<uint8_t, uint16_t>{0x09, 1}, {0x02, 3}, {0x04, 4}}) {
        records.u8(states);
        records.u16(id);
        records.u16(1);
        swfw::matrix(records, {});
        swfw::cxform(records, mul, add);
    }
    records.u8(0);
    Bytes rec = records.take();
    b.u16(static_cast<uint16_t>(2 + rec.size()));
    b.bytes(rec);
    BitWriter action;
    action.u8(0x83);
    action.u16(static_cast<uint16_t>(url.size() + 1 + 7));
    action.str(url);
    action.str("_blank");
    action.u8(0);
    Bytes act = action.take();
    b.u16(0);    // last condition
    b.u16(0x08); // released over the button
    b.bytes(act);
    m.add(34, b.take());
    m.add(26, place(1, 2));
    m.showFrame();
    return m.finish();
}

class FlashControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        control_.resize(100, 50);
        control_.show();
    }

    QString write(const QString& name, const Bytes& data) {
        QString path = dir_.filePath(name);
        EXPECT_TRUE(swfw::writeFile(path.toStdString(), data));
        return path;
    }

    // Whether the movie loaded, as the control reports it; a load that never
    // reports, even a failed one, fails the test.
    bool load(const QString& path) {
        QSignalSpy spy(&control_, &flash::FlashControl::movieLoaded);
        control_.setMovie(path);
        if (!spy.wait(5000)) {
            ADD_FAILURE() << "no report of the load of " << path.toStdString();
            return false;
        }
        return spy.takeFirst().at(0).toBool();
    }

    QRgb centre() { return control_.grab().toImage().pixel(50, 25); }

    // Frames are drawn off the window's thread: waits until the picture of
    // what the movie shows now is on the strip.
    bool settled() {
        return QTest::qWaitFor([&] { return !control_.framePending(); }, 5000);
    }

    QTemporaryDir dir_;
    flash::FlashControl control_;
};

TEST_F(FlashControlTest, MissingOrInvalidMovieShowsTheEmptyStrip) {
    const QImage empty = control_.grab().toImage();
    for (const QString& path : {dir_.filePath("missing.swf"), write("junk.swf", Bytes(300, 0x41)),
                                write("empty.swf", {})}) {
        EXPECT_FALSE(load(path)) << path.toStdString();
        EXPECT_FALSE(control_.hasMovie());
        EXPECT_EQ(control_.Movie(), path);
        EXPECT_EQ(control_.grab().toImage(), empty);
    }
}

TEST_F(FlashControlTest, PlaysOnLoadStopsAndPlaysAgain) {
    ASSERT_TRUE(load(write("m.swf", twoColourMovie(2))));
    EXPECT_TRUE(control_.isPlaying());
    EXPECT_TRUE(control_.highQuality());
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_.currentFrame() == 1; }, 2000));
    control_.Stop();
    const int stoppedAt = control_.currentFrame();
    ASSERT_TRUE(settled());
    const QRgb colour = centre();
    QTest::qWait(150); // several frame periods
    EXPECT_EQ(control_.currentFrame(), stoppedAt);
    EXPECT_EQ(centre(), colour);
    EXPECT_TRUE(near(colour, stoppedAt == 0 ? kRed : kBlue)) << std::hex << colour;
    control_.Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_.currentFrame() != stoppedAt; }, 2000));
}

TEST_F(FlashControlTest, LoopsUnlessLoopingIsOff) {
    ASSERT_TRUE(load(write("m.swf", twoColourMovie(3))));
    EXPECT_TRUE(control_.loop());
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_.currentFrame() == 2; }, 2000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return control_.currentFrame() == 0; }, 2000)); // back to the start
    control_.setLoop(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control_.isPlaying(); }, 2000));
    EXPECT_EQ(control_.currentFrame(), 2);
    QTest::qWait(100);
    EXPECT_EQ(control_.currentFrame(), 2);
    EXPECT_TRUE(near(centre(), kRed));
}

TEST_F(FlashControlTest, StopInTheFirstFrameHoldsAndEmptyMovieUnloads) {
    ASSERT_TRUE(load(write("m.swf", twoColourMovie(2, {0x07, 0x00}))));
    QTest::qWait(150);
    EXPECT_EQ(control_.currentFrame(), 0);
    EXPECT_TRUE(near(centre(), kRed));
    const QImage before = control_.grab().toImage();
    control_.setMovie(QString());
    EXPECT_FALSE(control_.hasMovie());
    EXPECT_EQ(control_.currentFrame(), -1);
    EXPECT_NE(control_.grab().toImage(), before);
}

TEST_F(FlashControlTest, ShowAllKeepsTheAspectAndCentres) {
    ASSERT_TRUE(load(write("m.swf", twoColourMovie(1))));
    control_.resize(300, 50); // the 2:1 stage becomes 100 x 50 in the middle
    ASSERT_TRUE(settled());
    QImage img = control_.grab().toImage();
    EXPECT_TRUE(near(img.pixel(150, 25), kRed));
    EXPECT_TRUE(near(img.pixel(105, 25), kRed));
    EXPECT_FALSE(near(img.pixel(95, 25), kRed)); // the background beside the stage
    EXPECT_FALSE(near(img.pixel(205, 25), kRed));
}

TEST_F(FlashControlTest, ClickOpensOnlyWebAddresses) {
    struct Case {
        std::string url;
        bool opened;
    };
    for (const Case& c :
         {Case{"http://www.example.com/", true}, Case{"https://example.org/x?y=1", true},
          Case{"javascript:alert(1)", false}, Case{"file:///etc/passwd", false},
          Case{"ftp://example.com/", false}, Case{"mailto:a@example.com", false}}) {
        std::vector<QUrl> opened;
        control_.openUrl = [&](const QUrl& u) { opened.push_back(u); };
        ASSERT_TRUE(load(write("b.swf", buttonMovie(c.url))));
        control_.repaint();
        QTest::mouseClick(&control_, Qt::LeftButton, {}, QPoint(50, 25));
        ASSERT_EQ(opened.size(), c.opened ? 1u : 0u) << c.url;
        if (c.opened) {
            EXPECT_EQ(opened[0].toString().toStdString(), c.url);
        }
    }
}

TEST_F(FlashControlTest, ButtonShowsOverAndDownStates) {
    control_.openUrl = [](const QUrl&) {};
    ASSERT_TRUE(load(write("b.swf", buttonMovie("http://example.com/"))));
    control_.repaint();
    EXPECT_TRUE(near(centre(), QColor(0, 128, 0)));
    QTest::mouseMove(&control_, QPoint(50, 25));
    ASSERT_TRUE(QTest::qWaitFor([&] { return near(centre(), kRed); }));
    QTest::mousePress(&control_, Qt::LeftButton, {}, QPoint(50, 25));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(near(centre(), kBlue));
    QTest::mouseRelease(&control_, Qt::LeftButton, {}, QPoint(50, 25));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(near(centre(), kRed));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&control_, &leave);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(near(centre(), QColor(0, 128, 0)));
}

TEST_F(FlashControlTest, FrameScriptCannotOpenAnAddress) {
    BitWriter action;
    const std::string url = "http://example.com/";
    action.u8(0x83);
    action.u16(static_cast<uint16_t>(url.size() + 2));
    action.str(url);
    action.str("");
    action.u8(0);
    int opened = 0;
    control_.openUrl = [&](const QUrl&) { ++opened; };
    ASSERT_TRUE(load(write("m.swf", twoColourMovie(2, action.take()))));
    QTest::qWait(100);
    EXPECT_EQ(opened, 0);
}

TEST_F(FlashControlTest, ContextMenuOffersPlayLoopRewindAndQuality) {
    ASSERT_TRUE(load(write("m.swf", twoColourMovie(3))));
    std::unique_ptr<QMenu> menu(control_.createContextMenu());
    std::map<QString, QAction*> byName;
    for (QAction* a : menu->actions()) {
        byName[a->text()] = a;
        if (a->menu())
            for (QAction* sub : a->menu()->actions())
                byName[sub->text()] = sub;
    }
    ASSERT_TRUE(byName.count("Play") && byName.count("Loop") && byName.count("Rewind") &&
                byName.count("Low") && byName.count("High"));
    EXPECT_TRUE(byName["Play"]->isChecked());
    EXPECT_TRUE(byName["Loop"]->isChecked());
    EXPECT_TRUE(byName["High"]->isChecked());
    byName["Play"]->trigger();
    EXPECT_FALSE(control_.isPlaying());
    byName["Loop"]->trigger();
    EXPECT_FALSE(control_.loop());
    byName["Low"]->trigger();
    EXPECT_FALSE(control_.highQuality());
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_.currentFrame() >= 0; }));
    byName["Rewind"]->trigger();
    EXPECT_EQ(control_.currentFrame(), 0);
}

TEST_F(FlashControlTest, LocalBannerInTheProgramFolderLoadsAndAnimates) {
    const QString path = QCoreApplication::applicationDirPath() + "/locflash.swf";
    ASSERT_TRUE(QFile::exists(path));
    control_.resize(253, 33);
    ASSERT_TRUE(load(path));
    const QImage first = control_.grab().toImage();
    // Not a flat strip: the name, the bars and the gradient differ in colour.
    std::set<QRgb> colours;
    for (int x = 0; x < first.width(); x += 3)
        for (int y = 0; y < first.height(); y += 3)
            colours.insert(first.pixel(x, y));
    EXPECT_GT(colours.size(), 30u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_.grab().toImage() != first; }, 2000));
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(FlashControlTest, OneFrameMovieIsPaintedOnceAndStopsTicking) {
    ASSERT_TRUE(load(write("m.swf", twoColourMovie(1))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_.framesDrawn() == 1; }));
    QApplication::processEvents();
    PaintCounter counter;
    control_.installEventFilter(&counter);
    QTest::qWait(200); // ten frame periods
    EXPECT_EQ(counter.paints, 0);
    EXPECT_FALSE(control_.ticking());
    EXPECT_EQ(control_.framesDrawn(), 1u);
    EXPECT_TRUE(near(centre(), kRed));
    control_.removeEventFilter(&counter);
}

TEST_F(FlashControlTest, HiddenOrCoveredStripDoesNotTick) {
    const struct {
        const char* how;
        std::function<void(flash::FlashControl&)> away, back;
    } ways[] = {
        {"hidden", [](flash::FlashControl& c) { c.hide(); },
         [](flash::FlashControl& c) { c.show(); }},
        {"covered", [](flash::FlashControl& c) { c.setCovered(true); },
         [](flash::FlashControl& c) { c.setCovered(false); }},
    };
    ASSERT_TRUE(load(write("m.swf", twoColourMovie(2))));
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        EXPECT_TRUE(control_.ticking());
        way.away(control_);
        EXPECT_FALSE(control_.ticking());
        const int frame = control_.currentFrame();
        QTest::qWait(100);
        EXPECT_EQ(control_.currentFrame(), frame);
        way.back(control_);
        EXPECT_TRUE(control_.ticking());
    }
}

TEST_F(FlashControlTest, StripInAMinimisedWindowDoesNotTick) {
    QWidget window;
    auto* strip = new flash::FlashControl(&window);
    strip->resize(100, 50);
    window.show();
    QSignalSpy spy(strip, &flash::FlashControl::movieLoaded);
    strip->setMovie(write("m.swf", twoColourMovie(2)));
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_TRUE(strip->ticking());
    window.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strip->ticking(); }));
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->ticking(); }));
}

// What reaches the screen, frame after frame of changed parts only, is the
// frame as a fresh full drawing shows it.
TEST_F(FlashControlTest, ScreenShowsTheFrameAsAFreshDrawingDoes) {
    const QString path = QCoreApplication::applicationDirPath() + "/locflash.swf";
    control_.resize(337, 44);
    ASSERT_TRUE(load(path));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control_));
    // Into the second loop, where every frame comes from the cache.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_.framesDrawn() == 24; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_.currentFrame() == 5; }, 5000));
    control_.Stop();
    ASSERT_TRUE(settled());
    QApplication::processEvents();
    const QImage screen = control_.screen()
                              ->grabWindow(control_.winId())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);

    auto movie = swf::loadMovieFile(path.toStdString());
    ASSERT_TRUE(movie);
    swf::Player player(movie);
    player.gotoFrame(static_cast<uint32_t>(control_.currentFrame()));
    swf::Renderer renderer(movie);
    const QImage fresh =
        renderer.renderImage(player, QSize(337, 44), true).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(screen, fresh);
}

// Fires every 10 ms on the window's thread and keeps the worst lateness.
class Beat {
  public:
    Beat() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            worst_ = std::max(worst_, now - last_ - 10);
            last_ = now;
        });
        clock_.start();
        timer_.start(10);
    }
    qint64 worst() const { return worst_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, worst_ = 0;
};

TEST_F(FlashControlTest, WindowThreadRunsOnWhileAHeavyMovieDraws) {
    // Every frame a new picture of twice the frame's budget of pixels, each
    // smoothed from a turned bitmap: the budget's worth alone takes a while.
    control_.resize(800, 400);
    QSignalSpy loaded(&control_, &flash::FlashControl::movieLoaded);
    control_.setMovie(write("heavy.swf", heavy::turnedBitmaps(400, 50)));
    // The first frame is dropped before the load reports: a while on a loaded machine.
    ASSERT_TRUE(loaded.wait(30000));
    Beat beat;
    QTest::qWait(1500);
    // Generous: what counts here is that nothing waits for a frame; the
    // benchmark holds the real bound.
    EXPECT_LT(beat.worst(), 300);
    EXPECT_GT(control_.currentFrame(), 0); // the timeline runs on as well
    control_.Stop();
    const int frame = control_.currentFrame();
    QTest::qWait(100);
    EXPECT_EQ(control_.currentFrame(), frame);
    EXPECT_FALSE(control_.ticking());
}

TEST_F(FlashControlTest, FrameOverTheBudgetLeavesTheLastOneShown) {
    // Frame 1 red; frame 2 a blue stage over combs that cost a little more than the budget.
    const int edges = 10000, times = static_cast<int>(swf::limits::kMaxFrameSegments / edges) + 8;
    MovieWriter m(kStageW, kStageH, 50);
    m.add(32, heavy::combShape(edges));
    m.add(32, rectShape(2, 3, 0, 0, kStageW, kStageH, solid(255, 0, 0)));
    m.add(32, rectShape(3, 3, 0, 0, kStageW, kStageH, solid(0, 0, 255)));
    m.add(26, place(1, 2));
    m.showFrame();
    for (int i = 0; i < times; ++i)
        m.add(26, heavy::placeAt(static_cast<uint16_t>(i + 2), 1, heavy::kCombScale, i * 10, 0));
    m.add(26, place(60000, 3));
    m.showFrame();
    ASSERT_TRUE(load(write("m.swf", m.finish('C'))));
    EXPECT_TRUE(near(centre(), kRed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_.framesDrawn() == 2; }, 10000));
    // Around the loop a few times: red throughout, and the dropped frame is not tried again.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(near(centre(), kRed)) << std::hex << centre();
        QTest::qWait(10);
    }
    EXPECT_EQ(control_.framesDrawn(), 2u);
}

} // namespace
