// The gradient ramp and its lookup, against colours worked out by hand.
#include "platform/flash/gradient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using swf::FillStyle;
using swf::GradientStop;

const swf::Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kCyan{0, 255, 255, 255},
    kMagenta{255, 0, 255, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kWhite{255, 255, 255, 255};

FillStyle gradient(FillStyle::Kind kind, std::vector<GradientStop> stops, uint8_t spread = 0) {
    FillStyle f;
    f.kind = kind;
    f.stops = std::move(stops);
    f.spread = spread;
    return f;
}

std::string hex(QRgb c) {
    char s[16];
    std::snprintf(s, sizeof s, "%08x", c);
    return s;
}

TEST(GradientRamp, EntriesFollowTheStopsInFileOrder) {
    struct Case {
        const char* what;
        FillStyle fill;
        int entry;
        QRgb want;
    };
    FillStyle linearLight = gradient(FillStyle::Kind::kLinear, {{0, kBlack}, {255, kWhite}});
    linearLight.linearRgb = true;
    // Stops out of order, as a reference movie has them: green at 80 is
    // followed by cyan at 50, which then blends towards magenta at 100.
    const FillStyle unordered = gradient(FillStyle::Kind::kLinear,
                                         {{31, kRed}, {80, kGreen}, {50, kCyan}, {100, kMagenta}});
    const FillStyle step =
        gradient(FillStyle::Kind::kLinear, {{0, kRed}, {128, kRed}, {128, kBlue}, {255, kBlue}});
    const Case cases[] = {
        {"blend halfway", gradient(FillStyle::Kind::kLinear, {{0, kRed}, {254, kBlue}}), 127,
         qRgba(127, 0, 127, 255)},
        {"before the first stop", unordered, 20, qRgba(255, 0, 0, 255)},
        {"at a stop", unordered, 80, qRgba(0, 255, 0, 255)},
        {"past a stop out of order", unordered, 90, qRgba(204, 51, 255, 255)},
        {"after the last stop", unordered, 200, qRgba(255, 0, 255, 255)},
        {"shared ratio, first stop", step, 128, qRgba(255, 0, 0, 255)},
        {"shared ratio, second stop", step, 129, qRgba(0, 0, 255, 255)},
        {"linear light", linearLight, 128, qRgba(187, 187, 187, 255)},
    };
    for (const Case& c : cases) {
        const swf::GradientRamp ramp = swf::gradientRamp(c.fill, swf::ColorTransform{});
        EXPECT_EQ(hex(ramp[c.entry]), hex(c.want)) << c.what;
    }
}

TEST(GradientRamp, ColourTransformAppliesToTheStops) {
    swf::ColorTransform cx;
    cx.mul[0] = 0;
    cx.add[1] = 255;
    const swf::GradientRamp ramp =
        swf::gradientRamp(gradient(FillStyle::Kind::kLinear, {{0, kRed}, {255, kBlue}}), cx);
    EXPECT_EQ(hex(ramp[0]), hex(qRgba(0, 255, 0, 255)));
    EXPECT_EQ(hex(ramp[255]), hex(qRgba(0, 255, 255, 255)));
}

// The gradient square laid over 256 device pixels across, so that pixel x
// stands exactly on ramp entry x.
QTransform squareOver256Pixels() {
    return QTransform::fromScale(256 / 32768.0, 256 / 32768.0) *
           QTransform::fromTranslate(128, 128);
}

TEST(GradientImage, PixelsTakeTheirRampEntryAndSpreadBeyond) {
    struct Case {
        const char* what;
        FillStyle::Kind kind;
        uint8_t spread;
        int x, y;  // device pixel
        int entry; // ramp entry it shows
    };
    const Case cases[] = {
        {"linear, inside", FillStyle::Kind::kLinear, 0, 10, 0, 10},
        {"linear, padded after", FillStyle::Kind::kLinear, 0, 300, 0, 255},
        {"linear, padded before", FillStyle::Kind::kLinear, 0, -20, 0, 0},
        {"linear, reflected", FillStyle::Kind::kLinear, 1, 266, 0, 245},
        {"linear, repeated", FillStyle::Kind::kLinear, 2, 266, 0, 10},
        {"radial, centre", FillStyle::Kind::kRadial, 0, 128, 128, 0},
        {"radial, outside", FillStyle::Kind::kRadial, 0, 0, 0, 255},
    };
    // A ramp whose entries all differ, so that the entry shown can be told.
    const FillStyle ramp = gradient(FillStyle::Kind::kLinear, {{0, kBlack}, {255, kWhite}});
    const swf::GradientRamp colours = swf::gradientRamp(ramp, swf::ColorTransform{});
    for (const Case& c : cases) {
        const FillStyle fill = gradient(c.kind, ramp.stops, c.spread);
        const QImage img =
            swf::gradientImage(fill, colours, squareOver256Pixels(), QRect(c.x, c.y, 1, 1));
        ASSERT_FALSE(img.isNull()) << c.what;
        EXPECT_EQ(hex(img.pixel(0, 0)), hex(colours[c.entry])) << c.what;
    }
}

TEST(GradientImage, FocalGradientStartsAtItsFocalPoint) {
    FillStyle fill = gradient(FillStyle::Kind::kFocal, {{0, kBlack}, {255, kWhite}});
    fill.focal = 0.5; // half the radius right of the centre: device (192, 128)
    const swf::GradientRamp colours = swf::gradientRamp(fill, swf::ColorTransform{});
    const QImage img =
        swf::gradientImage(fill, colours, squareOver256Pixels(), QRect(0, 0, 256, 256));
    ASSERT_FALSE(img.isNull());
    EXPECT_LE(qRed(img.pixel(192, 128)), 2);
    // The ramp runs out at the circle on either side, whichever the distance.
    EXPECT_GE(qRed(img.pixel(255, 128)), 250);
    EXPECT_GE(qRed(img.pixel(1, 128)), 250);
}

} // namespace
