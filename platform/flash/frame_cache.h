// The frames a movie has shown, each drawn once: a looping banner comes back
// to the same display lists over and over, and from then on costs a copy. What
// changed from one frame to the next is worked out once too, so that only
// that part of the strip goes to the screen.
#pragma once

#include "platform/flash/renderer.h"

#include <QImage>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace swf {

class Player;

struct CachedFrame {
    QImage image;                        // opaque, at the device's pixel ratio
    std::vector<Renderer::HitArea> hits; // the buttons as drawn, in widget coordinates
    uint64_t serial = 0;                 // unique to this drawing
};

class FrameCache {
  public:
    // A banner of two dozen frames fits many times over.
    static constexpr size_t kDefaultBudget = 4u << 20;
    explicit FrameCache(size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

    // The player's frame now, `size` logical pixels at `ratio` device pixels
    // each; drawn by `renderer` unless an equal display was drawn before.
    // `state` adds what else the drawing depends on (the button under the pointer).
    std::shared_ptr<const CachedFrame> frame(Renderer& renderer, const Player& player,
                                             const QSize& size, qreal ratio, bool antialias,
                                             const std::string& state = {});
    // The part of the widget, in logical pixels, where `to` differs from `from`.
    QRegion changed(const CachedFrame& from, const CachedFrame& to);

    void clear();
    size_t bytes() const { return bytes_; }
    size_t frames() const { return frames_.size(); }
    // How many frames were drawn since the cache was made.
    size_t draws() const { return draws_; }

  private:
    size_t budget_;
    size_t bytes_ = 0;
    size_t draws_ = 0;
    uint64_t serials_ = 0;
    QSize size_;
    qreal ratio_ = 0;
    bool antialias_ = false;
    std::string key_; // the display now; kept to spare an allocation a frame
    std::unordered_map<std::string, std::shared_ptr<const CachedFrame>> frames_;
    std::unordered_map<uint64_t, QRegion> changes_; // by the two frames' serials
};

// Where two images of one size differ, in their own pixels: a few rectangles,
// one per run of changed columns, each as tall as the change in it.
QRegion changedPixels(const QImage& a, const QImage& b);

} // namespace swf
