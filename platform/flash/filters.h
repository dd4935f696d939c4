// PlaceObject3's filters and blend modes, applied to an object drawn alone on
// a layer of device pixels (premultiplied ARGB).
#pragma once

#include "platform/flash/movie.h"

#include <QImage>

#include <vector>

class QPainter;

namespace swf {

// `scale` turns the filters' stage pixels into device pixels.
void applyFilters(QImage& layer, const std::vector<Filter>& filters, double scale);

// Draws `layer` onto painter's device (identity transform) in `mode`.
// `target` is that device when it is a layer of ours, else null: an opaque
// stage, which the modes Qt lacks are worked out on.
void compositeLayer(QPainter& painter, const QImage& layer, uint8_t mode, QImage* target);

} // namespace swf
