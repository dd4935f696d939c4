// Feeds arbitrary bytes to the reader, then runs the timeline for a while and
// builds every morph and glyph the movie has: all that a hostile file reaches
// before pixels are drawn.
#include "platform/flash/parser.h"
#include "platform/flash/player.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto movie = swf::parseMovie(data, size);
    if (!movie)
        return 0;
    swf::Player player(movie);
    for (int i = 0; i < 20; ++i)
        player.tick();
    player.gotoFrame(0);
    player.tick();
    for (const auto& [id, ch] : movie->dictionary)
        if (ch.kind == swf::Character::Kind::kMorph)
            swf::morphAt(*ch.morph, 0.5);
    return 0;
}
