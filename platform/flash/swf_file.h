// Reads a SWF file's outer header and returns its uncompressed body.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swf {

struct SwfFile {
    uint8_t version = 0;
    uint32_t declaredLength = 0;
    // The bytes after the 8-byte header, uncompressed; possibly cut short when the
    // compressed stream breaks off, in which case the movie plays what survived.
    std::vector<uint8_t> body;
};

// False for an unknown signature, a body too short to hold the frame header, or
// a body that would exceed the decompression cap.
bool readSwfFile(const uint8_t* data, size_t size, SwfFile& out);

} // namespace swf
