// Firm caps on what a movie from the network may ask of us. A movie beyond a
// cap is refused or drawn only as far as it stays within it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swf::limits {

constexpr size_t kMaxFileBytes = 16u << 20;         // the SWF file as read from disk
constexpr size_t kMaxDecompressedBytes = 32u << 20; // the body after zlib or LZMA
constexpr int32_t kMaxStageTwips = 8192 * 20;       // width and height of the stage
constexpr uint32_t kMaxBitmapSide = 4096;
constexpr uint64_t kMaxBitmapPixels = 8u << 20;       // one bitmap
constexpr uint64_t kMaxTotalBitmapPixels = 32u << 20; // all bitmaps of a movie
constexpr size_t kMaxPathCommands = 1u << 20;         // all shapes of a movie
constexpr size_t kMaxStyles = 1u << 16;               // fill or line styles of one shape
constexpr uint32_t kMaxFrames = 16000;                // one timeline
constexpr size_t kMaxTagsPerFrame = 1u << 16;
constexpr int kMaxSpriteNesting = 8;    // sprites inside sprites, at parse and run time
constexpr size_t kMaxInstances = 20000; // placed objects alive at once, all timelines
constexpr int kMaxLayers = 32;          // objects drawn apart for filters or blend modes, one frame
// Frames entered and tags applied for one tick, gotos included.
constexpr size_t kMaxWorkPerTick = 200000;

// Drawing one frame, counted before each piece is drawn; a frame that would
// go over either is dropped and the one before it stays on show. Together
// they hold a frame to about a second of one core.
// Path segments drawn, clipped to or outlined for hit areas: Qt's rasteriser
// takes about a microsecond for each, whatever their size.
constexpr size_t kMaxFrameSegments = 1u << 20;
// Device pixels covered by the fills, strokes, images, gradients and layers
// drawn, each counted by its bounding box within the frame: the other cost.
constexpr uint64_t kMaxFramePixels = 64u << 20;

} // namespace swf::limits
