// Gradient fills as Flash Player draws them: the stops are first laid out
// into a ramp of 256 colours, which each pixel then looks up.
#pragma once

#include "platform/flash/movie.h"

#include <QImage>
#include <QRect>
#include <QTransform>

#include <array>

namespace swf {

// Non-premultiplied ARGB, one entry per ratio.
using GradientRamp = std::array<QRgb, 256>;

GradientRamp gradientRamp(const FillStyle& fill, const ColorTransform& cx);

// The gradient over `area` of the device, premultiplied; `toDevice` maps the
// gradient square (-16384..16384 each way) to device pixels. A gradient that
// runs along the rows (or columns) comes back as one row (column), to be
// repeated over the area.
QImage gradientImage(const FillStyle& fill, const GradientRamp& ramp, const QTransform& toDevice,
                     const QRect& area);

} // namespace swf
