// Turns SWF bytes into a Movie. Every length, count and offset is checked; a
// movie that breaks off or goes wrong part-way keeps what was valid before it.
#pragma once

#include "platform/flash/movie.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace swf {

// Null when the bytes are no SWF movie at all.
std::shared_ptr<const Movie> parseMovie(const uint8_t* data, size_t size);
// Reads the file (refusing one beyond the file-size cap) and parses it.
std::shared_ptr<const Movie> loadMovieFile(const std::string& path);

} // namespace swf
