// The window on a real X server at scale 2 (1280x800 pixels, 640x400 at
// that scale, less than the window's 460 high): placed with its caption on
// the screen, and with one size in its hints. What the X server holds is
// read back with xwininfo and xprop.
#include "tests/player/main/window_fixture.h"
#include "tests/support/xvfb_server.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tunavo::testing {
namespace {

// The first number after label in what the X tool printed.
int numberAfter(const QString& text, const QString& label) {
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(label) + QStringLiteral("\\s*(-?\\d+)"))
            .match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -9999;
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Placement : public WindowTest {
  protected:
    QString id = QString::number(window.winId());
};

TEST_F(Placement, AtScaleTwoTheCaptionIsOnTheScreen) {
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    EXPECT_EQ(756, numberAfter(info, QStringLiteral("Width:"))) << info.toStdString();
    EXPECT_EQ(920, numberAfter(info, QStringLiteral("Height:")));
    // Too tall for the screen: its top, the caption, is on it; across, centred.
    EXPECT_EQ(0, numberAfter(info, QStringLiteral("Absolute upper-left Y:")));
    EXPECT_EQ((1280 - 756) / 2, numberAfter(info, QStringLiteral("Absolute upper-left X:")));
}

TEST_F(Placement, TheSizeHintsSayOneSize) {
    const QString hints = run(QStringLiteral("xprop"),
                              {QStringLiteral("-id"), id, QStringLiteral("WM_NORMAL_HINTS")});
    EXPECT_EQ(756, numberAfter(hints, QStringLiteral("program specified minimum size:")))
        << hints.toStdString();
    EXPECT_EQ(756, numberAfter(hints, QStringLiteral("program specified maximum size:")));
    EXPECT_TRUE(hints.contains(QStringLiteral("minimum size: 756 by 920")));
    EXPECT_TRUE(hints.contains(QStringLiteral("maximum size: 756 by 920")));
}

} // namespace
} // namespace tunavo::testing

int main(int argc, char** argv) {
    const XvfbServer xvfb("1280x800x24");
    if (xvfb.display().empty()) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    // NOLINTBEGIN(concurrency-mt-unsafe): before the application starts a thread
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_SCALE_FACTOR", "2", 1);
    // NOLINTEND(concurrency-mt-unsafe)
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
