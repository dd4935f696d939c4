// The bar's stroke gives the very pixels a painter gives for the same pen:
// flat caps, not-xor onto the picture, at every end a tick can ask for, and
// twice over (a second stroke not-xors back).
#include "player/main/window/frm_main_layout.h"
#include "tests/player/main/window_fixture.h"

#include <QPainter>

namespace tunavo::testing {
namespace {

class Bar : public WindowTest {
  protected:
    QImage cleared() {
        QImage image(window.progressBar().picture().size(), QImage::Format_RGB32);
        image.fill(QColor(0, 255, 255));
        return image;
    }
    static void painterStroke(QImage& image, int endTwips) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        QPen pen(QColor(0, 0, 110), layout::kBarPenPx);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        constexpr double perPixel = layout::kTwipsPerPixel;
        const double y = layout::kBarStrokeY / perPixel;
        p.drawLine(QPointF(layout::kBarStrokeStart / perPixel, y), QPointF(endTwips / perPixel, y));
    }
};

TEST_F(Bar, StrokeMatchesThePaintersAtEveryEnd) {
    ProgressBar& bar = window.progressBar();
    ASSERT_EQ(bar.picture().devicePixelRatio(), 1.0);
    for (int end = -400; end <= 4000; ++end) {
        QImage expected = cleared();
        painterStroke(expected, end);
        bar.Clear();
        bar.stroke(end);
        ASSERT_EQ(bar.picture(), expected) << "end " << end << " twips";
    }
}

TEST_F(Bar, SecondStrokeNotXorsOverTheFirst) {
    ProgressBar& bar = window.progressBar();
    const int pairs[][2] = {{1807, 1807}, {0, 3615}, {3615, 900}, {15, 16}, {-250, 2000}};
    for (const auto& pair : pairs) {
        QImage expected = cleared();
        painterStroke(expected, pair[0]);
        painterStroke(expected, pair[1]);
        bar.Clear();
        bar.stroke(pair[0]);
        bar.stroke(pair[1]);
        EXPECT_EQ(bar.picture(), expected) << pair[0] << " then " << pair[1];
    }
}

} // namespace
} // namespace tunavo::testing
