/*
 * Checks reference counting, object ids and the autorelease pool. An object starts with a count of
 * 1 and is deleted when a release brings it to 0; autorelease puts that release off until the
 * current pool is cleared. Probes set a flag when they are destroyed, so each test can tell which
 * step deleted them. The pool is shared by the whole process, so tests that use it start and end
 * with a clear.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "Probe.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Ref.h"

using cctest::Probe;
using cocos2d::AutoreleasePool;
using cocos2d::PoolManager;

namespace {

// Asks the manager each time instead of keeping the pointer, because one test destroys the manager
// along with its pool.
AutoreleasePool* pool() {
    return PoolManager::getInstance()->getCurrentPool();
}

class AutoreleasePoolTest : public ::testing::Test {
protected:
    void SetUp() override { pool()->clear(); }
    void TearDown() override { pool()->clear(); }
};

TEST(RefTest, FirstObjectOfTheProcessHasIdOne) {
    // The threadsafe style re-runs this test alone in a fresh process, so no other Ref exists yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The ids are read before the releases, and the result leaves the child process as its exit
    // code: 0 only if they were 1 and 2.
    EXPECT_EXIT(
        {
            Probe* first = new Probe();
            Probe* second = new Probe();
            bool ok = first->_ID == 1 && second->_ID == 2;
            first->release();
            second->release();
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RefTest, NewObjectHasCountOneAndTheNextId) {
    Probe* a = new Probe();
    Probe* b = new Probe();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->_ID, a->_ID + 1);
    a->release();
    b->release();
}

TEST(RefTest, ReleaseDeletesExactlyAtZero) {
    bool deleted = false;
    Probe* p = new Probe(&deleted);
    p->retain();
    p->release();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
    EXPECT_TRUE(deleted);
}

TEST(RefTest, CountAndIdsStayExactAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    Probe* shared = new Probe();
    // Sized up front, so each thread appends to its own inner list and needs no lock.
    std::vector<std::vector<unsigned int>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                shared->retain();
                Probe* own = new Probe();
                ids[t].push_back(own->_ID);
                own->release();
                shared->release();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(shared->getReferenceCount(), 1u);
    std::set<unsigned int> unique;
    for (const auto& list : ids) unique.insert(list.begin(), list.end());
    // 4 * 20000 = 80000 objects were made; an id given out twice would leave the set smaller.
    EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kRounds));
    shared->release();
}

TEST_F(AutoreleasePoolTest, UnclaimedObjectDiesAtTheNextClearAndARetainedOneSurvives) {
    bool unclaimedDeleted = false;
    bool keptDeleted = false;
    Probe* unclaimed = new Probe(&unclaimedDeleted);
    Probe* kept = new Probe(&keptDeleted);
    EXPECT_EQ(unclaimed->autorelease(), unclaimed);
    kept->autorelease();
    kept->retain();
    // autorelease leaves the count as it is; the release it stands for comes with the clear. kept
    // has been retained to 2 and so drops to 1.
    EXPECT_EQ(unclaimed->getReferenceCount(), 1u);

    pool()->clear();

    EXPECT_TRUE(unclaimedDeleted);
    EXPECT_FALSE(keptDeleted);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
}

TEST_F(AutoreleasePoolTest, ObjectAutoreleasedTwiceIsReleasedTwiceInOneClear) {
    bool deleted = false;
    Probe* p = new Probe(&deleted);
    // Raises the count to 2, one for each of the two pool entries, so the clear ends exactly at 0.
    p->retain();
    p->autorelease();
    p->autorelease();
    pool()->clear();
    EXPECT_TRUE(deleted);
}

TEST_F(AutoreleasePoolTest, AutoreleaseFromADestructorDuringAClearWaitsForTheNextClear) {
    bool laterDeleted = false;
    Probe* later = new Probe(&laterDeleted);
    bool firstDeleted = false;
    // The callback runs inside the destructor, while the pool is being cleared, and adds a new
    // entry to that same pool. The entry must neither be lost nor be released in the running
    // clear.
    Probe* first = new Probe(&firstDeleted, [later] { later->autorelease(); });
    first->autorelease();

    pool()->clear();
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(laterDeleted);

    pool()->clear();
    EXPECT_TRUE(laterDeleted);
}

TEST_F(AutoreleasePoolTest, ClearingTwiceReleasesEachEntryOnce) {
    Probe* p = new Probe();
    p->retain();
    p->retain();
    p->autorelease();
    pool()->clear();
    pool()->clear();
    // The count was 3 with one pool entry: the first clear takes it to 2, and the second finds
    // nothing left to release.
    EXPECT_EQ(p->getReferenceCount(), 2u);
    p->release();
    p->release();
}

TEST_F(AutoreleasePoolTest, DestroyingTheManagerDrainsItsPoolAndANewOneTakesOver) {
    AutoreleasePool* before = pool();
    EXPECT_EQ(before->getName(), "cocos2d autorelease pool");
    bool deleted = false;
    (new Probe(&deleted))->autorelease();

    PoolManager::destroyInstance();

    EXPECT_TRUE(deleted);
    // Fetched again through pool(), which brings up a new manager; before belonged to the old one
    // and must not be used any more.
    EXPECT_EQ(pool()->getName(), "cocos2d autorelease pool");
}

}  // namespace
