/*
 * Checks the older __Array and the C array beneath it. A slot normally holds one reference on its
 * object, so many tests read counts: one for the test plus one per slot. Arrays from the create
 * functions sit in the autorelease pool, so they and what they still hold go only when the fixture
 * clears that pool after the test; arrays made with new are released by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Probe.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/__Array.h"
#include "base/__String.h"

using cctest::Probe;
using cocos2d::__Array;
using cocos2d::__String;

namespace {

class LegacyArrayTest : public ::testing::Test {
protected:
    void TearDown() override { cocos2d::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(LegacyArrayTest, CapacityZeroGrowsFromSevenToFourteen) {
    __Array* array = __Array::createWithCapacity(0);
    EXPECT_EQ(array->capacity(), 7);
    std::vector<Probe*> probes;
    // Seven objects fit; the eighth doubles the capacity.
    for (int i = 0; i < 8; ++i) {
        probes.push_back(new Probe());
        array->addObject(probes.back());
        EXPECT_EQ(probes.back()->getReferenceCount(), 2u);
    }
    EXPECT_EQ(array->capacity(), 14);
    EXPECT_EQ(array->count(), 8);
    EXPECT_EQ(array->getObjectAtIndex(7), probes[7]);
    for (Probe* p : probes) p->release();
}

TEST_F(LegacyArrayTest, RemoveObjectTakesOnlyTheFirstOccurrence) {
    Probe* twice = new Probe();
    Probe* other = new Probe();
    __Array* array = __Array::create();
    array->addObject(twice);
    array->addObject(other);
    array->addObject(twice);

    // twice is in slots 0 and 2; dropping slot 0 takes its count from 3 to 2 and moves the rest
    // down.
    array->removeObject(twice);

    EXPECT_EQ(twice->getReferenceCount(), 2u);
    ASSERT_EQ(array->count(), 2);
    EXPECT_EQ(array->getObjectAtIndex(0), other);
    EXPECT_EQ(array->getObjectAtIndex(1), twice);
    twice->release();
    other->release();
}

TEST_F(LegacyArrayTest, RemoveLastObjectReleasesOnlyWhenAsked) {
    Probe* p = new Probe();
    __Array* array = __Array::create();
    array->addObject(p);
    array->addObject(p);
    // Passing false empties the slot but leaves its reference, so the test takes it over and needs
    // two releases at the end.
    array->removeLastObject(false);
    EXPECT_EQ(p->getReferenceCount(), 3u);
    array->removeLastObject();
    EXPECT_EQ(p->getReferenceCount(), 2u);
    EXPECT_EQ(array->count(), 0);
    p->release();
    p->release();
}

TEST_F(LegacyArrayTest, RemoveAllReleasesLastFirstAndTheDestructorDoesTheSame) {
    std::vector<int> order;
    // Made with new so that the release below destroys it at once rather than when the pool is
    // cleared.
    __Array* array = new __Array();
    array->init();
    for (int i = 0; i < 3; ++i) {
        // i is captured by value because the callback runs when the object is deleted, after the
        // loop has ended.
        Probe* p = new Probe(nullptr, [&order, i] { order.push_back(i); });
        array->addObject(p);
        p->release();
    }
    array->removeAllObjects();
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));

    Probe* last = new Probe(nullptr, [&order] { order.push_back(9); });
    array->addObject(last);
    last->release();
    array->release();
    EXPECT_EQ(order.back(), 9);
}

TEST_F(LegacyArrayTest, AddObjectsFromArrayRetainsEach) {
    Probe* p = new Probe();
    __Array* source = __Array::create();
    source->addObject(p);
    __Array* target = __Array::create();
    target->addObjectsFromArray(source);
    EXPECT_EQ(p->getReferenceCount(), 3u);
    EXPECT_EQ(target->getObjectAtIndex(0), p);
    p->release();
}

TEST_F(LegacyArrayTest, AddingAnArrayToItselfDoublesIt) {
    Probe* p = new Probe();
    Probe* q = new Probe();
    __Array* array = __Array::createWithCapacity(2);
    array->addObject(p);
    array->addObject(q);
    // The array is full at two, so its storage must grow while it is also the source, and the copy
    // must stop at the old count.
    array->addObjectsFromArray(array);
    ASSERT_EQ(array->count(), 4);
    EXPECT_EQ(array->getObjectAtIndex(2), p);
    EXPECT_EQ(array->getObjectAtIndex(3), q);
    EXPECT_EQ(p->getReferenceCount(), 3u);

    // The C array without resizing, given room for the copy.
    cocos2d::ccArrayEnsureExtraCapacity(array->data, 4);
    cocos2d::ccArrayAppendArray(array->data, array->data);
    EXPECT_EQ(array->count(), 8);
    // q fills four of the eight slots, and the test holds one more reference.
    EXPECT_EQ(q->getReferenceCount(), 5u);
    p->release();
    q->release();
}

TEST_F(LegacyArrayTest, CloneCopiesClonableItemsAndStopsAtNull) {
    Probe* plain = new Probe();
    __Array* array = __Array::create();
    array->addObject(__String::create("one"));
    array->addObject(plain);
    array->addObject(__String::create("two"));
    // A null slot can only be made through the C array; the clone's walk ends there.
    cocos2d::ccArrayEnsureExtraCapacity(array->data, 2);
    array->data->arr[array->data->num++] = nullptr;
    array->data->arr[array->data->num++] = __String::create("hidden");
    // Written straight into the slot, so the reference the array will later release must be taken
    // by hand.
    array->data->arr[array->data->num - 1]->retain();

    // Gives "one" and "two": plain cannot be cloned and is skipped, and the null stops the walk
    // before "hidden".
    __Array* copy = array->clone();

    ASSERT_EQ(copy->count(), 2);
    EXPECT_STREQ(static_cast<__String*>(copy->getObjectAtIndex(0))->getCString(), "one");
    EXPECT_STREQ(static_cast<__String*>(copy->getObjectAtIndex(1))->getCString(), "two");
    EXPECT_NE(copy->getObjectAtIndex(0), array->getObjectAtIndex(0));
    EXPECT_EQ(plain->getReferenceCount(), 2u);
    plain->release();
}

TEST(CArrayTest, FreeReleasesAndClearsThePointer) {
    Probe* p = new Probe();
    cocos2d::_ccArray* arr = cocos2d::ccArrayNew(1);
    cocos2d::ccArrayAppendObjectWithResize(arr, p);
    // The second append finds the single slot taken and doubles the capacity to 2.
    cocos2d::ccArrayAppendObjectWithResize(arr, p);
    EXPECT_EQ(arr->max, 2);
    EXPECT_EQ(cocos2d::ccArrayGetIndexOfObject(arr, p), 0);
    EXPECT_TRUE(cocos2d::ccArrayContainsObject(arr, p));
    cocos2d::ccArrayFree(arr);
    EXPECT_EQ(arr, nullptr);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    // The first call set the pointer to null, and freeing a null array does nothing.
    cocos2d::ccArrayFree(arr);
    p->release();
}

}  // namespace
