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
constexpr uint64_t kMaxBitmapPixels = 8u << 20; // one bitmap
constexpr size_t kMaxPathCommands = 1u << 20;   // all shapes of a movie
constexpr size_t kMaxStyles = 1u << 16;         // fill or line styles of one shape
constexpr uint32_t kMaxFrames = 16000;          // one timeline
constexpr size_t kMaxTagsPerFrame = 1u << 16;
constexpr int kMaxSpriteNesting = 8;    // sprites inside sprites, at parse and run time
constexpr size_t kMaxInstances = 20000; // placed objects alive at once, all timelines
constexpr int kMaxLayers = 32;          // objects drawn apart for filters or blend modes, one frame
// Frames entered and tags applied for one tick, gotos included.
constexpr size_t kMaxWorkPerTick = 200000;

// A movie's memory. `swfrender` and the player stay under 256 MB with the
// file (16 MiB) and its body (32 MiB) held while it is read, Qt's own tens of
// megabytes, and the budgets below all spent at once; what a file compresses
// to never matters, as each is counted before it is allocated.
//
// Every parsed record (tags, actions, styles, path commands, glyphs, text
// runs, frames, dictionary entries) and the reader's own working copies. A
// movie that reaches it is cut there: what was read before it shows.
constexpr size_t kMaxRecordBytes = 32u << 20;
// Actions kept for one frame or button; with kMaxTagsPerFrame, one frame
// stays within what the player does in a tick, so that every frame kept runs.
constexpr size_t kMaxActionsPerFrame = 1u << 16;
// All decoded bitmaps of a movie, 4 bytes a pixel: JPEG and lossless ones as
// they are read, PNG and GIF ones (decoded when first drawn) by the size
// their header gives. Later bitmaps beyond it are left out.
constexpr uint64_t kMaxTotalBitmapPixels = 16u << 20;
// Colour-transformed copies of bitmaps the renderer keeps between frames: one
// bitmap at the cap, or many small ones. Older copies make way for new ones.
constexpr size_t kMaxTintedBytes = kMaxBitmapPixels * 4 + (1u << 20);
// One tinted copy: a larger bitmap is tinted at a reduced size and drawn
// scaled back up, so that eight such copies fit the cache above and a movie
// tinting big bitmaps many ways does not make them all again every frame.
// More than a banner strip or a window ever shows of one bitmap.
constexpr uint64_t kMaxTintedCopyPixels = 1u << 20;
// libjpeg's working memory for one image (a progressive 4096 x 2048 one at
// full colour resolution needs 48 MiB); an image needing more is left out.
constexpr long kMaxJpegWorkBytes = 56L << 20;
// Drawing one frame, counted before each piece is drawn; a frame that would
// go over either is dropped and the one before it stays on show. The banner
// is drawn off the window's thread, so these bound its CPU, not the window:
// measured here, a frame at either budget takes 0.05 s (solid fills, tiny
// edges) to about a second (smoothed, turned bitmaps).
// Path segments as the rasteriser meets them: each segment once and once
// more for every scanline it crosses, clips weighted for what they cost;
// the heaviest corpus movie needs 0.3 of it at 871 x 528.
constexpr size_t kMaxFrameSegments = 1u << 20;
// Device pixels covered by the fills, strokes, images, gradients and layers
// drawn, each counted by its bounding box within the frame: 140 times over a
// 871 x 528 frame; the heaviest corpus movie needs 0.4 of it.
constexpr uint64_t kMaxFramePixels = 64u << 20;

} // namespace swf::limits
