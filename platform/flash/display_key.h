// What a frame shows, as a byte string: two equal keys draw the same pixels,
// so a movie that comes back to a state it was in is drawn from a cache.
#pragma once

#include <string>

namespace swf {

struct TimelineState;

// Every object on the display list and its sprites' lists, with all that the
// renderer reads of it: character, matrix, colour transform, ratio, clip depth.
// Written into `out`, whose storage is kept from one frame to the next.
void displayKey(const TimelineState& root, std::string& out);

} // namespace swf
