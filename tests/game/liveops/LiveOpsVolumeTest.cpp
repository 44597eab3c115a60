// Hostile volumes on the live-ops screens: ten times the challenges, milestones or badge words cost
// about ten times the work, not a hundred. Work is counted as the heap allocations the main thread
// makes while the records are read and the screen is built (no clock is read).

#include <pthread.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "BadgeCompletionScene.h"
#include "BadgeDictionary.h"
#include "BadgePopup.h"
#include "KDEventsManager.h"
#include "LiveOpsFixture.h"
#include "SpecialEventMenu.h"
#include "StreakChallengeConfig.h"
#include "StreakChallengeManager.h"
#include "StreakChallengeMenu.h"
#include "StreakChallengeRewardBox.h"
#include "WordListBuilder.h"
#include "platform/FileUtils.h"
#include "support/TempFolder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
// Defined only where the compiler offers __has_feature and reports the address sanitizer. The two
// conditions are nested because a preprocessor without __has_feature could not parse the inner
// one. Without this define the hooks are not compiled and the fixture skips its tests.
#define LIVEOPS_VOLUME_COUNTS 1
#endif
#endif

namespace liveopstest {
namespace {

// Runs one builder at 1,000 and again at 10,000 items and compares the allocation counts both runs
// leave in the fixture. Each builder prepares its input uncounted, then hands the reading and the
// screen building to AllocationsOf, which raises a flag around that work. The flag, the counter
// and the thread id are globals because the sanitizer calls plain functions that get no context of
// ours. Forget has to run between the two builds: the managers, the configuration and the scene
// are shared, so the second count would otherwise depend on what the first left behind.
std::atomic<bool> gVolumeCounting{false};
std::atomic<long long> gVolumeAllocations{0};
// Written before the flag goes up and read by the hook only after it has seen the flag, so on the
// measuring thread the comparison meets the id of the current measure.
pthread_t gVolumeThread;

#ifdef LIVEOPS_VOLUME_COUNTS
// Called within allocations on whichever thread makes them, so it must not allocate itself: that
// would enter the hook again. The size is ignored, a large block counting one like a small one.
void VolumeOnMalloc(const volatile void*, size_t) {
    if (gVolumeCounting.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), gVolumeThread) != 0)
        gVolumeAllocations.fetch_add(1, std::memory_order_relaxed);
}
// Empty because releases are not part of the measure; the installer takes the hooks as a pair.
void VolumeOnFree(const volatile void*) {}
#endif

// The allocations the calling thread makes while the work runs.
long long AllocationsOf(const std::function<void()>& work) {
#ifdef LIVEOPS_VOLUME_COUNTS
    // Hooks stay for the process; they count only while a measure runs.
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(VolumeOnMalloc, VolumeOnFree) != 0;
    // The static runs the installer on the first call only; a second installation would add
    // another pair and count each allocation twice. Zero from the installer means the hooks were
    // not taken, and the counter would stay at 0.
    EXPECT_TRUE(installed);
#endif
    gVolumeThread = pthread_self();
    gVolumeAllocations = 0;
    // Raised last, after the thread and the zeroed counter are in place, so nothing is counted
    // against an earlier measure's values.
    gVolumeCounting = true;
    work();
    // A failed ASSERT inside the work returns from the lambda only, so control still comes back
    // here and the flag goes down before anything else allocates.
    gVolumeCounting = false;
    return gVolumeAllocations.load();
}

// The builders are public because the suite below takes pointers to them from outside the class.
class LiveOpsVolumeTest : public LiveOpsFixture {
protected:
    void SetUp() override {
        LiveOpsFixture::SetUp();
#ifndef LIVEOPS_VOLUME_COUNTS
        // The skip returns from SetUp at this point, so the writable path is neither saved nor
        // redirected; TearDown still runs and has to cope with that.
        GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
#endif
        auto* files = cocos2d::FileUtils::getInstance();
        writable = files->getWritablePath();
        files->setWritablePath(folder.path() + "/");
        files->createDirectory(folder.path() + "/downloads");
        BadgeDictionary::GetInstance()->Reset();
        // The link hands out a pointer to this fixture's own map, so TearDown must replace the
        // links before the fixture is destroyed.
        BadgeDictionary::GetLinks().userMasks = [this] { return &masks; };
    }
    void TearDown() override {
        Forget();
        BadgeDictionary::GetLinks() = BadgeDictionary::Links();
        // An empty string means SetUp left before saving the path, and there is nothing to put
        // back.
        if (!writable.empty()) cocos2d::FileUtils::getInstance()->setWritablePath(writable);
        LiveOpsFixture::TearDown();
    }

    // The screens and records of a measure, gone before the next.
    void Forget() {
        delete streakRow;
        // Forget runs between the two builds and again in TearDown; nulling the pointer keeps the
        // second pass from deleting the row twice.
        streakRow = nullptr;
        for (cocos2d::Node* node : shown) node->removeFromParent();
        shown.clear();
        if (StreakChallengeManager* manager = StreakChallengeManager::GetInstance(false)) manager->Clear();
        StreakChallengeConfig::_Config.clear();
        KDEventsManager::Reset();
        BadgeDictionary::GetInstance()->Reset();
        masks.clear();
    }
    void Show(cocos2d::Node* node) {
        scene()->addChild(node);
        // A plain pointer without a retain: the scene keeps the node alive until Forget removes it
        // from there.
        shown.push_back(node);
    }

public:
    // The event document with n challenges, the first unlocked; then its menu as the hub shows it.
    void Challenges(int n) {
        LoadFeatures({{"Events", R"({"EventID":7,"Words":{"DrawnV2":[],"DisplayedV2":[]},)"
                                 R"("Challenges":{"1":{"Unlocked":true}},"Completion":{}})"}});
        std::string list;
        for (int id = 1; id <= n; ++id) {
            if (id > 1) list += ",";
            // For id 2 this writes {"ID":2,"name":"Part 2","drawings":[{"k":"k2","c":1}]}. One
            // drawing for each challenge keeps the document's length proportional to n.
            list += "{\"ID\":" + std::to_string(id) + ",\"name\":\"Part " + std::to_string(id) +
                    "\",\"drawings\":[{\"k\":\"k" + std::to_string(id) + "\",\"c\":1}]}";
        }
        const std::string document = "{\"ID\":7,\"challenges\":[" + list +
                                     "],\"words_completion\":5,\"rewards\":{\"draw\":2,\"challenges\":5},"
                                     "\"event\":{\"name\":\"Spring\",\"filename\":\"spring.png\"}}";
        GameConstants::SetQuestEndTime(kNow + 86400);
        // The text was put together above, outside the count; parsing it, reading the records and
        // building the menu are inside.
        measured = AllocationsOf([&] {
            rapidjson::Document parsed;
            cocos2d::JsonReader::parse(document, parsed);
            KDEventsManager::ParseKDEventsJson(parsed);
            SpecialEventMenu* menu = SpecialEventMenu::create();
            ASSERT_NE(menu, nullptr);
            Show(menu);
        });
        // Shows that all n items were read. Had the reader dropped some, the larger run would look
        // cheap and the comparison would prove nothing.
        ASSERT_EQ(KDEventsManager::_KDEventChallengeItems.size(), static_cast<size_t>(n));
    }

    // A streak challenge of n milestones, the first collected; its row and its row of boxes.
    void Milestones(int n) {
        SCConfigData config;
        config.variant = 2;
        std::string states;
        std::string started;
        const std::string t = std::to_string(kNow - 60);
        for (int i = 0; i < n; ++i) {
            // Targets rise in tens: 10, 20, 30, up to 100,000 for 10,000 milestones.
            config.milestones.push_back(static_cast<uint32_t>(10 * (i + 1)));
            config.rewards.push_back("50C");
            config.durations.push_back("1H");
            // For three milestones the states read 3,0,0 and the start times are three copies of
            // t, one entry for each milestone in both lists.
            states += i == 0 ? "3" : ",0";
            started += (i == 0 ? "" : ",") + t;
        }
        // The key has to match the ExperimentVariant of 2 in the record below, which ties the
        // record to these milestones.
        StreakChallengeConfig::_Config[2] = config;
        const std::string record = "{\"StartedTime\":" + t +
                                   ",\"MaxStreak\":12,\"ExperimentVariant\":2,\"RewardedState\":[" + states +
                                   "],\"MilestoneStartedTimes\":[" + started + "]}";
        cocos2d::Layer* owner = cocos2d::Layer::create();
        Show(owner);
        measured = AllocationsOf([&] {
            // The record goes in first, because the manager and both views made after it draw on
            // it.
            LoadFeatures({{"StreakChallengeData", record}});
            ASSERT_TRUE(StreakChallengeManager::GetInstance(true)->IsChallengeActive());
            streakRow = StreakChallengeMenu::create(owner, nullptr);
            owner->addChild(streakRow->GetPopup(), 1);
            StreakChallengeRewardBox* box = StreakChallengeRewardBox::create();
            ASSERT_NE(box, nullptr);
            Show(box);
        });
        EXPECT_EQ(StreakChallengeManager::GetInstance(false)->GetNoOfMilestones(), n);
    }

    // Badge 9 of n words in the list, the last just drawn: the list read, its popup and its scene.
    void BadgeWords(int n) {
        const std::string path = BadgeDictionary::GetBadgeFilePath();
        std::string error;
        ASSERT_TRUE(wordlist::BuildWordList(path, "en_us", error)) << error;
        // One transaction around all the inserts; without it SQLite would commit every row on its
        // own, which is slow for 10,000 words.
        std::string sql = "BEGIN;INSERT INTO achievements VALUES (9, 'Night Owl', 1, 'owl', 25);";
        for (int i = 0; i < n; ++i)
            sql += "INSERT INTO achievement_words VALUES ('w" + std::to_string(i) + "', 9);";
        sql += "COMMIT;";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        masks[9] = 0x3f;
        measured = AllocationsOf([&] {
            BadgeDictionary::GetInstance()->Load();
            // The words run from w0 to w(n-1), so w6 is in the list at both sizes.
            BadgeDictionary::GetInstance()->CheckForNewBadgePending("w6");
            BadgePopup* popup = BadgePopup::create(9);
            ASSERT_NE(popup, nullptr);
            Show(popup);
            BadgeCompletionScene* completion = BadgeCompletionScene::create();
            ASSERT_NE(completion, nullptr);
            Show(completion);
            // The screen callbacks are called by hand so that their work falls inside the measure
            // too.
            completion->screenWillAppear();
            completion->screenDidDisappear();
        });
        EXPECT_EQ(BadgeDictionary::GetInstance()->GetMap().count(9), 1u);
    }

protected:
    cctest::TempFolder folder;
    std::string writable;
    std::map<uint32_t, uint8_t> masks;
    std::vector<cocos2d::Node*> shown;
    StreakChallengeMenu* streakRow = nullptr;
    long long measured = 0;
};

struct VolumeCase {
    const char* name;
    void (LiveOpsVolumeTest::*build)(int);
};

class LiveOpsVolumeCaseTest : public LiveOpsVolumeTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(LiveOpsVolumeCaseTest, TenTimesTheItemsCostAboutTenTimesTheWork) {
    (this->*GetParam().build)(1000);
    const long long thousand = measured;
    Forget();
    (this->*GetParam().build)(10000);
    const long long tenThousand = measured;
    RecordProperty("allocations_1000", std::to_string(thousand));
    RecordProperty("allocations_10000", std::to_string(tenThousand));
    // Zero would mean the hooks counted nothing. As an example of the limit, 5,000 fixed
    // allocations and 20 for each item give 25,000 and 205,000, a factor of 8.2 and well under 13.
    ASSERT_GT(thousand, 0);
    // Linear work with a fixed part gives at most ten times; a quadratic step a hundred.
    EXPECT_LT(tenThousand, 13 * thousand)
        << thousand << " allocations for 1,000, " << tenThousand << " for 10,000";
}

INSTANTIATE_TEST_SUITE_P(Volumes, LiveOpsVolumeCaseTest,
                         ::testing::Values(VolumeCase{"Challenges", &LiveOpsVolumeTest::Challenges},
                                           VolumeCase{"Milestones", &LiveOpsVolumeTest::Milestones},
                                           VolumeCase{"BadgeWords", &LiveOpsVolumeTest::BadgeWords}),
                         [](const ::testing::TestParamInfo<VolumeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace liveopstest
