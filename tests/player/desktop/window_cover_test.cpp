// The cover notices from a real X server: the test starts its own Xvfb and
// runs Qt on it, since the offscreen platform has no windows to cover.
#include "player/desktop/window_cover.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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

pid_t startXvfb(std::string* display) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        freopen("/dev/null", "w", stderr); // its notes on free display numbers
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    // The read end stays open: Xvfb fails when it cannot write there.
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    if (n <= 0)
        return -1;
    *display = ":" + std::string(number, static_cast<size_t>(n - (number[n - 1] == '\n')));
    return pid;
}

} // namespace

int main(int argc, char** argv) {
    std::string display;
    const pid_t xvfb = startXvfb(&display);
    if (xvfb <= 0) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    // NOLINTBEGIN(concurrency-mt-unsafe): before the application starts a thread
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // NOLINTEND(concurrency-mt-unsafe)
    int status;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return status;
}
