// swfrender MOVIE OUT.png [--frame N] [--size WxH]: draws frame N (from 1) of a
// movie with the banner control's own reader and renderer, headless.
#include "platform/flash/parser.h"
#include "platform/flash/player.h"
#include "platform/flash/renderer.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Status 2 means bad arguments; main returns 1 when the movie cannot be loaded or the PNG cannot
// be written.
int usage() {
    std::fprintf(stderr, "usage: swfrender MOVIE OUT.png [--frame N] [--size WxH] [--low]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const std::string moviePath = argv[1], outPath = argv[2];
    long frame = 1;
    int width = 0, height = 0;
    bool antialias = true;
    for (int i = 3; i < argc; ++i) {
        // A trailing --frame or --size with no value fails the i + 1 test and ends in usage().
        // Text that is not a number parses as 0, which the range check rejects.
        if (!std::strcmp(argv[i], "--frame") && i + 1 < argc) {
            frame = std::strtol(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2)
                return usage();
        } else if (!std::strcmp(argv[i], "--low")) {
            antialias = false;
        } else {
            return usage();
        }
    }
    // A zero width or height passes, since it stands for the movie's own size.
    if (frame < 1 || frame > 100000 || width < 0 || height < 0 || width > 8192 || height > 8192)
        return usage();
    // Image plugins (PNG and GIF inside a movie) need an application object, not a screen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform here, so the variable must be set before this line.
    QGuiApplication app(argc, argv);
    auto movie = swf::loadMovieFile(moviePath);
    if (!movie) {
        std::fprintf(stderr, "swfrender: %s: not a SWF movie\n", moviePath.c_str());
        return 1;
    }
    // One zero replaces both values. Frame sizes are in twips, 20 to a pixel, and adding 10 rounds
    // to nearest: 11010 gives 551.
    if (width == 0 || height == 0) {
        width = std::max(1, (movie->frameSize.width() + 10) / 20);
        height = std::max(1, (movie->frameSize.height() + 10) / 20);
    }
    swf::Player player(movie);
    // Frame 1 needs no tick; frame N takes N - 1.
    for (long i = 1; i < frame; ++i)
        player.tick();
    swf::Renderer renderer(movie);
    // The cap matters for sizes taken from the movie, which the option check never saw.
    QImage img = renderer.renderImage(player, QSize(std::min(width, 8192), std::min(height, 8192)),
                                      antialias);
    if (!img.save(QString::fromStdString(outPath), "PNG")) {
        std::fprintf(stderr, "swfrender: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
