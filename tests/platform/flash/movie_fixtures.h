// Builds small movies for the tests with the project's SWF writer, and draws
// them headless with the control's renderer.
#pragma once

#include "platform/flash/parser.h"
#include "platform/flash/player.h"
#include "platform/flash/renderer.h"
#include "tools/mkbanner/swf_writer.h"

#include <QColor>
#include <QImage>

#include <memory>

namespace fixtures {

using swfw::Bytes;

// Stages are 2000 x 1000 twips: 100 x 50 pixels at scale 1.
constexpr int32_t kStageW = 2000, kStageH = 1000;

inline swfw::Fill solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    swfw::Fill f;
    f.color = {r, g, b, a};
    return f;
}

// DefineShape<version> `id`: one rectangle with one fill.
inline Bytes rectShape(uint16_t id, int version, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       const swfw::Fill& fill) {
    swfw::ShapeWriter s(version);
    s.rectangle(x0, y0, x1, y1, s.addFill(fill));
    return s.defineShape(id);
}

inline Bytes place(uint16_t depth, uint16_t id, int32_t tx = 0, int32_t ty = 0) {
    swfw::Place p;
    p.depth = depth;
    p.characterId = id;
    p.hasMatrix = tx || ty;
    p.m.tx = tx;
    p.m.ty = ty;
    return swfw::placeObject2(p);
}

inline Bytes background(uint8_t r, uint8_t g, uint8_t b) {
    swfw::BitWriter w;
    swfw::rgb(w, {r, g, b});
    return w.take();
}

// A backdrop of (200, 100, 50) over the stage and a (100, 200, 150) square
// over pixels 20..80 x 10..40, defined as characters 1 and 2; the backdrop
// is placed at depth 1, the square is left for the caller to place.
inline void addBackdropAndSquare(swfw::MovieWriter& m) {
    m.add(9, background(255, 255, 255));
    m.add(32, rectShape(1, 3, 0, 0, kStageW, kStageH, solid(200, 100, 50)));
    m.add(32, rectShape(2, 3, 400, 200, 1600, 800, solid(100, 200, 150)));
    m.add(26, place(1, 1));
}

inline std::shared_ptr<const swf::Movie> parse(const Bytes& file) {
    return swf::parseMovie(file.data(), file.size());
}

// Draws frame `frame` (1-based) of movie at size; a null image when there is no movie.
inline QImage drawFrame(const std::shared_ptr<const swf::Movie>& movie, int frame, QSize size,
                        bool antialias) {
    if (!movie)
        return QImage();
    swf::Player player(movie);
    for (int i = 1; i < frame; ++i)
        player.tick();
    swf::Renderer r(movie);
    return r.renderImage(player, size, antialias);
}

// Draws frame `frame` (1-based) at scale 1, aliased so that probes are exact.
inline QImage render(const Bytes& file, int frame = 1, bool antialias = false) {
    auto movie = parse(file);
    if (!movie)
        return QImage();
    return drawFrame(
        movie, frame,
        QSize((movie->frameSize.width() + 19) / 20, (movie->frameSize.height() + 19) / 20),
        antialias);
}

inline bool near(QRgb got, QColor want, int tolerance = 6) {
    return std::abs(qRed(got) - want.red()) <= tolerance &&
           std::abs(qGreen(got) - want.green()) <= tolerance &&
           std::abs(qBlue(got) - want.blue()) <= tolerance;
}

} // namespace fixtures
