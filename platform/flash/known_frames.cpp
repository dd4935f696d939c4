/*
 * Looks up finished frames by a key made of the display, the hovered button and its press, and
 * changed regions by a pair of frame serials. keyOf builds the key that find and remember take.
 * Both stores live under one epoch, which moves on whenever they are emptied together.
 */
#include "platform/flash/known_frames.h"

#include "platform/flash/display_key.h"
#include "platform/flash/frame_cache.h"
#include "platform/flash/player.h"

namespace flash {

namespace {

constexpr size_t kMaxChanges = 4096;

uint64_t pairOf(uint64_t from, uint64_t to) {
    // Serials 3 and 5 make 0x300000005; pairs stay distinct only while both serials fit 32 bits.
    return (from << 32) ^ to;
}

} // namespace

void KnownFrames::setPicture(const QSize& size, qreal ratio, bool antialias) {
    if (size == size_ && ratio == ratio_ && antialias == antialias_)
        return;
    size_ = size;
    ratio_ = ratio;
    antialias_ = antialias;
    forget();
}

void KnownFrames::forget() {
    // Results still under way carry the old number, so remember and rememberChange turn them away.
    ++epoch_;
    frames_.clear();
    changes_.clear();
    bytes_ = 0;
}

std::string KnownFrames::state(const swf::Button* hover, bool pressed) {
    const auto hovered = reinterpret_cast<std::uintptr_t>(hover);
    std::string out(reinterpret_cast<const char*>(&hovered), sizeof hovered);
    out.push_back(pressed ? 'd' : 'u');
    return out;
}

// The reference is to key_, which the next call overwrites.
const std::string& KnownFrames::keyOf(const swf::Player& player, const swf::Button* hover,
                                      bool pressed) {
    swf::displayKey(player.root(), key_);
    key_ += state(hover, pressed);
    return key_;
}

const std::shared_ptr<const swf::CachedFrame>* KnownFrames::find(const std::string& key) const {
    auto it = frames_.find(key);
    return it == frames_.end() ? nullptr : &it->second;
}

void KnownFrames::remember(uint64_t epoch, const std::string& key,
                           std::shared_ptr<const swf::CachedFrame> frame) {
    if (epoch != epoch_ || frames_.count(key))
        return;
    // A display of many objects makes a long key: it counts as well.
    const size_t cost = key.size() + (frame ? static_cast<size_t>(frame->image.sizeInBytes()) : 0);
    // Once full, the index refuses new frames rather than evicting old ones; a null frame costs
    // only its key.
    if (bytes_ + cost > swf::FrameCache::kDefaultBudget)
        return;
    bytes_ += cost;
    frames_.emplace(key, std::move(frame));
}

const QRegion* KnownFrames::changed(uint64_t from, uint64_t to) const {
    auto it = changes_.find(pairOf(from, to));
    return it == changes_.end() ? nullptr : &it->second;
}

void KnownFrames::rememberChange(uint64_t epoch, uint64_t from, uint64_t to,
                                 const QRegion& region) {
    if (epoch != epoch_)
        return;
    // Clearing the lot invalidates pointers that changed has handed out.
    if (changes_.size() >= kMaxChanges)
        changes_.clear();
    changes_.emplace(pairOf(from, to), region);
}

} // namespace flash
