// As swf_fuzz, and then draws a few frames: the renderer meets the same
// hostile movies as the reader (paths, gradients, bitmaps, text fields, masks).
#include "platform/flash/parser.h"
#include "platform/flash/player.h"
#include "platform/flash/renderer.h"

#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto movie = swf::parseMovie(data, size);
    if (!movie)
        return 0;
    swf::Player player(movie);
    swf::Renderer renderer(movie);
    for (int i = 0; i < 3; ++i) {
        renderer.renderImage(player, QSize(64, 32), i != 1);
        player.tick();
    }
    renderer.actionsAt(QPointF(32, 16));
    return 0;
}
