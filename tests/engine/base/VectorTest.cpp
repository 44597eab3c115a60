/*
 * Checks that Vector keeps one reference on an object for each slot that holds it, while elements
 * are added, removed, copied, moved and replaced. In the fixture tests the count reads as one for
 * the test plus one per slot. Vectors are locals of the test bodies, so they are gone before
 * TearDown, which expects every count back at 1 and then drops the test's own reference.
 */
#include <gtest/gtest.h>

#include <utility>

#include "Probe.h"
#include "base/Vector.h"

using cctest::Probe;
using cocos2d::Vector;

namespace {

// Three objects owned by the test (count 1 each) so container effects show as count changes.
class VectorTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (Probe* p : {a, b, c}) {
            // EXPECT rather than ASSERT lets the loop go on and release the remaining objects.
            EXPECT_EQ(p->getReferenceCount(), 1u) << "container left a reference behind";
            p->release();
        }
    }
    Probe* a = new Probe();
    Probe* b = new Probe();
    Probe* c = new Probe();
};

TEST_F(VectorTest, PushEraseAndClearMoveTheCount) {
    Vector<Probe*> v;
    v.pushBack(a);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    v.erase(0);
    EXPECT_EQ(a->getReferenceCount(), 1u);

    v.pushBack(a);
    v.pushBack(b);
    v.pushBack(a);
    EXPECT_EQ(a->getReferenceCount(), 3u);
    v.clear();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_TRUE(v.empty());
}

TEST_F(VectorTest, AppendingAVectorToItselfDoublesIt) {
    Vector<Probe*> v;
    v.pushBack(a);
    v.pushBack(b);
    v.pushBack(c);
    // Source and target are the same, so growing the storage must not pull away the elements being
    // copied; slots 3 to 5 repeat 0 to 2.
    v.pushBack(v);
    ASSERT_EQ(v.size(), 6);
    EXPECT_EQ(v.at(3), a);
    EXPECT_EQ(v.at(5), c);
    EXPECT_EQ(a->getReferenceCount(), 3u);
}

// An element that owns a vector of its own, as a node owns its children.
struct Holder : cocos2d::Ref {
    Vector<Holder*> inner;
};

// The source belongs to an element the assignment releases: it is taken before anything is released.
TEST(VectorAssignTest, AssigningAVectorOwnedByOneOfItsElementsKeepsIt) {
    for (bool move : {false, true}) {
        auto* owner = new Holder();
        auto* kept = new Holder();
        owner->inner.pushBack(kept);
        // From here only inner keeps kept alive.
        kept->release();
        Vector<Holder*> outer;
        outer.pushBack(owner);
        owner->release();  // the vector holds the only reference now

        // The assignment releases owner, which deletes it together with inner, so owner is
        // dangling afterwards. A copy takes kept from 1 to 2 and back to 1; a move hands the
        // reference over.
        if (move) {
            outer = std::move(owner->inner);
        } else {
            outer = owner->inner;
        }
        ASSERT_EQ(outer.size(), 1) << (move ? "move" : "copy");
        EXPECT_EQ(outer.at(0), kept);
        EXPECT_EQ(kept->getReferenceCount(), 1u);
    }
}

TEST_F(VectorTest, EraseObjectFirstOrEveryOccurrence) {
    Vector<Probe*> v;
    for (Probe* p : {b, a, c, a}) v.pushBack(p);

    v.eraseObject(a, false);
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(v.at(0), b);
    EXPECT_EQ(v.at(1), c);
    EXPECT_EQ(v.at(2), a);
    EXPECT_EQ(a->getReferenceCount(), 2u);

    v.pushBack(a);
    // The vector is b, c, a, a here. Adjacent matches would trip a loop that erases one slot and
    // then steps past the next.
    v.eraseObject(a, true);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(a->getReferenceCount(), 1u);

    v.eraseObject(a, true);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(b->getReferenceCount(), 2u);
}

TEST_F(VectorTest, EraseByIteratorReturnsTheRemovedPosition) {
    Vector<Probe*> v;
    for (Probe* p : {a, b, c}) v.pushBack(p);
    auto next = v.erase(v.begin() + 1);
    // c has moved down into slot 1, so the returned iterator can carry on from there.
    EXPECT_EQ(*next, c);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(v.getIndex(b), -1);
    EXPECT_EQ(v.getIndex(c), 1);
}

TEST_F(VectorTest, CopyRetainsAndItsDestructionReleases) {
    Vector<Probe*> v;
    v.pushBack(a);
    v.pushBack(b);
    {
        Vector<Probe*> copy(v);
        EXPECT_EQ(a->getReferenceCount(), 3u);
        EXPECT_EQ(b->getReferenceCount(), 3u);
    }
    EXPECT_EQ(a->getReferenceCount(), 2u);

    Vector<Probe*> assigned;
    assigned.pushBack(c);
    assigned = v;
    EXPECT_EQ(c->getReferenceCount(), 1u);
    EXPECT_EQ(a->getReferenceCount(), 3u);
}

TEST_F(VectorTest, MoveIntoANonEmptyVectorReleasesOnlyTheTargetsElements) {
    Vector<Probe*> source;
    source.pushBack(a);
    source.pushBack(b);
    Vector<Probe*> target;
    target.pushBack(c);

    // The source's references pass to the target, so a and b stay at 2 while c, which the target
    // held before, falls to 1.
    target = std::move(source);

    EXPECT_EQ(c->getReferenceCount(), 1u);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(b->getReferenceCount(), 2u);
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(target.size(), 2);

    Vector<Probe*>& alias = target;
    target = std::move(alias);
    EXPECT_EQ(target.size(), 2);
}

TEST_F(VectorTest, InsertReplaceAndPopBackKeepOneReferencePerSlot) {
    Vector<Probe*> v;
    v.pushBack(a);
    v.insert(0, b);
    EXPECT_EQ(v.front(), b);
    EXPECT_EQ(b->getReferenceCount(), 2u);

    v.replace(0, c);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(c->getReferenceCount(), 2u);

    // Replacing an object by itself must still leave one reference for the slot, so the retain and
    // the release cancel out.
    v.replace(0, c);
    EXPECT_EQ(c->getReferenceCount(), 2u);

    v.popBack();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(v.back(), c);
}

TEST_F(VectorTest, DestructorReleasesAndDeletesTheLastOwner) {
    bool deleted = false;
    {
        Vector<Probe*> v;
        Probe* owned = new Probe(&deleted);
        v.pushBack(owned);
        // The vector is now the last owner, so its destructor deletes the object and the flag
        // turns true.
        owned->release();
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
}

}  // namespace
