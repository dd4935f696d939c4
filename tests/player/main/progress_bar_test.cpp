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
    QImage Cleared() {
        QImage image(window.progressBar().Picture().size(), QImage::Format_RGB32);
        image.fill(QColor(0, 255, 255));
        return image;
    }
    static void PainterStroke(QImage& image, int endTwips) {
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
    ASSERT_EQ(bar.Picture().devicePixelRatio(), 1.0);
    for (int end = -400; end <= 4000; ++end) {
        QImage expected = Cleared();
        PainterStroke(expected, end);
        bar.Clear();
        bar.Stroke(end);
        ASSERT_EQ(bar.Picture(), expected) << "end " << end << " twips";
    }
}

TEST_F(Bar, SecondStrokeNotXorsOverTheFirst) {
    ProgressBar& bar = window.progressBar();
    const int pairs[][2] = {{1807, 1807}, {0, 3615}, {3615, 900}, {15, 16}, {-250, 2000}};
    for (const auto& pair : pairs) {
        QImage expected = Cleared();
        PainterStroke(expected, pair[0]);
        PainterStroke(expected, pair[1]);
        bar.Clear();
        bar.Stroke(pair[0]);
        bar.Stroke(pair[1]);
        EXPECT_EQ(bar.Picture(), expected) << pair[0] << " then " << pair[1];
    }
}

} // namespace
} // namespace tunavo::testing
