#include "platform/com/ref.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Counts its references; a Release below zero is the double release to catch.
struct Counted {
    int refs = 1; // the creator's
    int releases = 0;
    unsigned AddRef() { return unsigned(++refs); }
    unsigned Release() {
        ++releases;
        EXPECT_GT(refs, 0) << "released more often than referenced";
        return unsigned(--refs);
    }
};

// What a creation function does with an out-parameter: one counted reference.
void create(Counted& object, void** out) {
    object.AddRef();
    *out = &object;
}

TEST(Ref, AttachAdoptsAndDestructionReleasesOnce) {
    Counted object;
    {
        auto ref = com::Ref<Counted>::attach(&object);
        EXPECT_EQ(object.refs, 1);
        EXPECT_EQ(ref.get(), &object);
        EXPECT_TRUE(ref);
    }
    EXPECT_EQ(object.refs, 0);
    EXPECT_EQ(object.releases, 1);
}

TEST(Ref, CopiesCountAndMovesDoNot) {
    Counted object;
    {
        com::Ref<Counted> first(&object); // a reference of its own
        EXPECT_EQ(object.refs, 2);
        com::Ref<Counted> copy = first;
        EXPECT_EQ(object.refs, 3);
        com::Ref<Counted> moved = std::move(copy);
        EXPECT_EQ(object.refs, 3);
        EXPECT_FALSE(copy); // NOLINT(bugprone-use-after-move): a moved-from holder is empty
        first = moved;      // the same object: one more, one less
        EXPECT_EQ(object.refs, 3);
        first = first; // NOLINT(misc-redundant-expression): self-assignment keeps the reference
        EXPECT_EQ(object.refs, 3);
    }
    EXPECT_EQ(object.refs, 1);
}

TEST(Ref, AssignmentAndResetReleaseWhatWasHeld) {
    Counted a, b;
    auto ref = com::Ref<Counted>::attach(&a);
    ref = com::Ref<Counted>::attach(&b);
    EXPECT_EQ(a.refs, 0);
    EXPECT_EQ(b.refs, 1);
    ref.reset();
    EXPECT_EQ(b.refs, 0);
    EXPECT_FALSE(ref);
    ref.reset(); // an empty holder releases nothing
    EXPECT_EQ(b.releases, 1);
}

TEST(Ref, PutReleasesTheOldReferenceAndTakesTheOutParameter) {
    Counted old, fresh;
    auto ref = com::Ref<Counted>::attach(&old);
    create(fresh, ref.putVoid());
    EXPECT_EQ(old.refs, 0);
    EXPECT_EQ(fresh.refs, 2);
    EXPECT_EQ(ref.get(), &fresh);
    *ref.put() = nullptr; // a failed call leaves the slot empty
    EXPECT_EQ(fresh.refs, 1);
    EXPECT_FALSE(ref);
}

TEST(Ref, DetachHandsTheReferenceOver) {
    Counted object;
    Counted* raw = nullptr;
    {
        auto ref = com::Ref<Counted>::attach(&object);
        raw = ref.detach();
        EXPECT_FALSE(ref);
    }
    EXPECT_EQ(raw, &object);
    EXPECT_EQ(object.refs, 1);
    EXPECT_EQ(object.releases, 0);
}

} // namespace
