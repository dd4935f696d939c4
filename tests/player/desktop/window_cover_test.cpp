// The cover notices from a real X server: the test starts its own Xvfb and
// runs Qt on it, since the offscreen platform has no windows to cover.
#include "player/desktop/window_cover.h"

#include "tests/support/xvfb_server.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

TEST(WindowCoverTest, SaysWhenOtherWindowsCoverTheWholeWindow) {
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.setGeometry(100, 100, 200, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<bool> heard;
    tunavo::WindowCover cover(window, [&heard](bool covered) { heard.push_back(covered); });

    QWidget over;
    over.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    const struct {
        const char* what;
        QRect geometry; // empty: the other window is hidden
        bool covered;
    } steps[] = {
        {"a window over part of it", QRect(150, 150, 300, 300), false},
        {"a window over all of it", QRect(50, 50, 400, 300), true},
        {"that window gone", QRect(), false},
        {"over all of it again", QRect(100, 100, 200, 150), true},
        {"moved off one edge", QRect(101, 100, 200, 150), false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const size_t before = heard.size();
        if (step.geometry.isEmpty()) {
            over.hide();
        } else {
            over.setGeometry(step.geometry);
            over.show();
        }
        if (step.covered == (!heard.empty() && heard.back())) {
            QTest::qWait(200); // nothing to say: nothing may be said
            EXPECT_EQ(before, heard.size());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() > before; }, 5000));
            EXPECT_EQ(before + 1, heard.size());
            EXPECT_EQ(step.covered, heard.back());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const XvfbServer xvfb;
    if (xvfb.display().empty()) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    // NOLINTBEGIN(concurrency-mt-unsafe): before the application starts a thread
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // NOLINTEND(concurrency-mt-unsafe)
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
