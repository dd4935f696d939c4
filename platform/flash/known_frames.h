// The window thread's index of the frames the worker has drawn and keeps, by
// what they show: a looping banner comes back to the same displays, and those
// then go to the screen with no trip to the worker. It holds only pictures the
// worker's cache holds too, and with their keys stays within that cache's budget.
#pragma once

#include <QRegion>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace swf {
struct Button;
struct CachedFrame;
class Player;
} // namespace swf

namespace flash {

class KnownFrames {
  public:
    // Forgets everything once the pictures wanted change size or quality.
    void setPicture(const QSize& size, qreal ratio, bool antialias);
    // Changes with each forgetting: what was asked for before is not kept.
    uint64_t epoch() const { return epoch_; }
    void forget();

    // What a picture of `player` now shows, with the button under the pointer.
    const std::string& keyOf(const swf::Player& player, const swf::Button* hover, bool pressed);
    // The part of the key that is not the display list.
    static std::string state(const swf::Button* hover, bool pressed);

    // Null when unknown; a known frame that was dropped is a null frame.
    const std::shared_ptr<const swf::CachedFrame>* find(const std::string& key) const;
    void remember(uint64_t epoch, const std::string& key,
                  std::shared_ptr<const swf::CachedFrame> frame);
    // Where the frame of serial `to` differs from that of `from`; null when unknown.
    const QRegion* changed(uint64_t from, uint64_t to) const;
    void rememberChange(uint64_t epoch, uint64_t from, uint64_t to, const QRegion& region);

  private:
    QSize size_;
    qreal ratio_ = 0;
    bool antialias_ = false;
    uint64_t epoch_ = 0;
    size_t bytes_ = 0;
    std::string key_; // kept to spare an allocation a frame
    std::unordered_map<std::string, std::shared_ptr<const swf::CachedFrame>> frames_;
    std::unordered_map<uint64_t, QRegion> changes_; // by the two frames' serials
};

} // namespace flash
