/*
 * Checks that Map keeps one reference for each entry's object and gives it back on replace, erase,
 * clear and destruction. Tests watch the reference counts of two probes, which start at 1, and the
 * fixture confirms that they end there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Probe.h"
#include "base/Map.h"

using cctest::Probe;
using cocos2d::Map;

namespace {

class MapTest : public ::testing::Test {
protected:
    // Runs after the test body has returned, so the maps local to it are gone and only the
    // fixture's own reference may remain.
    void TearDown() override {
        for (Probe* p : {a, b}) {
            EXPECT_EQ(p->getReferenceCount(), 1u) << "container left a reference behind";
            p->release();
        }
    }
    Probe* a = new Probe();
    Probe* b = new Probe();
};

TEST_F(MapTest, ReinsertingTheSameObjectUnderItsKeyKeepsItsCount) {
    Map<std::string, Probe*> m;
    m.insert("k", a);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    m.insert("k", a);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(m.at("k"), a);
}

TEST_F(MapTest, ReinsertingTheOnlyOwnerDoesNotDeleteIt) {
    bool deleted = false;
    Probe* owned = new Probe(&deleted);
    Map<int, Probe*> m;
    m.insert(1, owned);
    owned->release();
    // The map now holds the only reference. Releasing the old value before retaining the new one
    // would drop the count from 1 to 0 and delete the object being inserted.
    m.insert(1, owned);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(owned->getReferenceCount(), 1u);
}

TEST_F(MapTest, ReplacingReleasesTheOldObject) {
    Map<int, Probe*> m;
    m.insert(7, a);
    m.insert(7, b);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 2u);
    EXPECT_EQ(m.size(), 1);
}

TEST_F(MapTest, EraseReturnsHowManyWereRemoved) {
    Map<Probe*, Probe*> m;
    m.insert(a, b);
    // b is stored as a value, not as a key, so nothing is removed.
    EXPECT_EQ(m.erase(b), 0u);
    EXPECT_EQ(b->getReferenceCount(), 2u);
    EXPECT_EQ(m.erase(a), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(m.at(a), nullptr);
}

TEST_F(MapTest, ClearCopyAndKeys) {
    Map<std::string, Probe*> m;
    m.insert("x", a);
    m.insert("y", a);
    m.insert("z", b);
    EXPECT_EQ(a->getReferenceCount(), 3u);
    // Sorted before comparing, so the test does not depend on the order in which the map yields
    // its keys.
    auto keysOfA = m.keys(a);
    std::sort(keysOfA.begin(), keysOfA.end());
    EXPECT_EQ(keysOfA, (std::vector<std::string>{"x", "y"}));
    {
        Map<std::string, Probe*> copy(m);
        // The copy retains every entry again: a is stored twice, so its count goes from 3 to 5 and
        // falls back when the copy dies.
        EXPECT_EQ(a->getReferenceCount(), 5u);
    }
    m.clear();
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
}

}  // namespace
