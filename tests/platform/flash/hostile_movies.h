// Movies made to take a player's memory or time, one per way found to do it:
// small files whose records, pixels or drawing add up far beyond their size.
// The tests make them at the size first found; `mkhostile` also makes each as
// large as the loader takes, for the benchmark and the fuzz target.
#pragma once

#include "tools/mkbanner/swf_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostile {

using swfw::Bytes;

// One DoAction tag of `count` one-byte actions (Play), zlib-compressed.
Bytes oneByteActions(size_t count);
// `count` RemoveObject2 tags, a ShowFrame after every thousand, zlib-compressed.
Bytes removeObjects(size_t count);
// `count` DefineBitsJPEG2 tags each holding a one-bit grey PNG of w x h, each
// placed, zlib-compressed.
Bytes pngBitmaps(size_t count, uint32_t w, uint32_t h);
// `count` lossless bitmaps of w x h, each placed under `tints` colour transforms.
Bytes tintedBitmaps(size_t count, uint32_t w, uint32_t h, int tints);
// One filled shape of `edges` edges a twip or two long, placed `placements` times.
Bytes edgeShape(size_t edges, size_t placements);

// A PNG file of w x h one-bit grey pixels, all black.
Bytes blackPng(uint32_t w, uint32_t h);

struct Row {
    std::string name;
    Bytes movie;
};
// Every kind above at the size first found, or (largest) grown until its file
// or its body reaches what the loader takes.
std::vector<Row> rows(bool largest);

} // namespace hostile
