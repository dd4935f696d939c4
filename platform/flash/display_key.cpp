#include "platform/flash/display_key.h"

#include "platform/flash/limits.h"
#include "platform/flash/player.h"

#include <cstdint>

namespace swf {

namespace {

template <typename T> void put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putList(std::string& out, const TimelineState& t, int nesting) {
    // The marks keep a sprite's list from reading as its parent's next object.
    out.push_back('[');
    for (const auto& [depth, inst] : t.displayList) {
        put(out, depth);
        put(out, inst.characterId);
        put(out, inst.matrix.a);
        put(out, inst.matrix.b);
        put(out, inst.matrix.c);
        put(out, inst.matrix.d);
        put(out, inst.matrix.tx);
        put(out, inst.matrix.ty);
        put(out, inst.cxform.mul);
        put(out, inst.cxform.add);
        put(out, inst.ratio);
        put(out, inst.clipDepth);
        put(out, inst.blendMode);
        // The movie keeps each filter list alive and unchanged, so its address names it.
        put(out, reinterpret_cast<std::uintptr_t>(inst.filters.get()));
        if (inst.sprite && nesting < limits::kMaxSpriteNesting)
            putList(out, *inst.sprite, nesting + 1);
    }
    out.push_back(']');
}

} // namespace

void displayKey(const TimelineState& root, std::string& out) {
    out.clear();
    putList(out, root, 0);
}

} // namespace swf
