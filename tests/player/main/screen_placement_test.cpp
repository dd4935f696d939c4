// Where the window first shows: centred, on the screen whole where it fits,
// its caption on the screen where it does not.
#include "player/main/window/screen_placement.h"

#include <gtest/gtest.h>

namespace tunavo {
namespace {

TEST(ScreenPlacement, CentresThenKeepsTheWholeWindowOrItsCaptionOnTheFreeArea) {
    const struct {
        const char* what;
        QSize window;
        QRect area;
        QPoint expected;
    } cases[] = {
        {"fits: centred", {378, 460}, {0, 0, 1280, 800}, {451, 170}},
        {"fits beside a panel", {378, 460}, {0, 30, 1280, 770}, {451, 185}},
        {"scale 2 on 1280x800: too tall, the top on the screen",
         {378, 460},
         {0, 0, 640, 400},
         {131, 0}},
        {"too tall under a top panel", {378, 460}, {0, 20, 640, 380}, {131, 20}},
        {"too wide and too tall", {378, 460}, {0, 0, 300, 300}, {0, 0}},
        {"a second screen to the right", {378, 460}, {1280, 0, 640, 400}, {1280 + 131, 0}},
        {"exactly fits", {378, 460}, {10, 10, 378, 460}, {10, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, placeOnScreen(c.window, c.area)) << c.what;
}

} // namespace
} // namespace tunavo
