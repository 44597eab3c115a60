// The feature blob against the loopback server: created once for a new player, one store at a time
// with the newest waiting, stores and creations whose replies are lost or refused settled by reading
// back, another device's blob taken in, the login document's copy read without a request, and late
// replies after a logout changing nothing.

#include "IncrementalFeatureManager.h"

#include <gtest/gtest.h>

#include <string>

#include "EventManager.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "IncrementalFeatureState.h"
#include "IncrementalFeatureStateUpdatedEvent.h"
#include "NewTagData.h"
#include "RecordsServerFixture.h"
#include "SalesData.h"
#include "base/JsonReader.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/MatchmakingData.h"
#include "game/ui/ErrorPopup.h"

namespace gametest {
namespace {

using gameserver::FaultKind;

// Fragments of the request address. They serve both to count requests in Calls and to choose the
// request that Arm spoils.
constexpr char kFeatureCas[] = "mobile_controller/blob/cas";
constexpr char kFeatureCreate[] = "mobile_controller/blob/create";

// Counts the update events and may run something inside the listener.
struct FeatureUpdates {
    // The event manager holds this object's address until the destructor runs, so it must stay
    // where it was built; a copy would never have been registered.
    FeatureUpdates() { EventManager::GetInstance()->RegisterForEvent(this, &FeatureUpdates::On); }
    ~FeatureUpdates() { EventManager::GetInstance()->UnRegisterForEvent(this, &FeatureUpdates::On); }
    void On(IncrementalFeatureStateUpdatedEvent*) {
        // Counted before onEvent runs, so the count is right even when the callback disposes the
        // manager.
        ++count;
        if (onEvent) onEvent();
    }
    int count = 0;
    std::function<void()> onEvent;
};

class IncrementalFeatureManagerTest : public RecordsServerTest {
protected:
    void SetUp() override {
        RecordsServerTest::SetUp();
        // The manager is a singleton and could bring states over from an earlier test; after this,
        // the next Features() call starts without any.
        IncrementalFeatureManager::Dispose();
    }
    void TearDown() override {
        IncrementalFeatureManager::Dispose();
        ErrorPopup::ResetQueue();
        RecordsServerTest::TearDown();
    }
    static IncrementalFeatureManager* Features() { return IncrementalFeatureManager::GetInstance(); }
    // Null after a Clear or a Dispose until a load begins again, so tests check it before they
    // read through it.
    static IncrementalFeatureState* Local() { return Features()->FindLocalFeatureState(); }
    // Looked up afresh on each call, because a clear, a new load or another device's blob can
    // replace the record. Null when there is no state or when the record is not a SalesData.
    static SalesData* Sales() {
        return Local() ? dynamic_cast<SalesData*>(Local()->GetFeatureData(SalesData::kFeatureId)) : nullptr;
    }
    std::string Key() const { return std::to_string(userA) + ":incfeature"; }
    // An address has to contain both the path and "incfeature", which leaves out requests for
    // other kinds of blob. Each comparison adds 0 or 1.
    int Calls(const std::string& path) {
        int count = 0;
        for (const auto& call : server->GetReceived()) {
            count += call.target.find(path) != std::string::npos &&
                     call.target.find("incfeature") != std::string::npos;
        }
        return count;
    }
    // Searches the bodies of stores, so the text has to be in the escaped form that SeenText
    // builds.
    int StoresCarrying(const std::string& text) {
        int count = 0;
        for (const auto& call : server->GetReceived()) {
            count += call.target.find("blob/cas") != std::string::npos &&
                     call.body.find(text) != std::string::npos;
        }
        return count;
    }
    // A new player's blob, created and read back.
    void Created() {
        // Leaves the blob at revision 1, one update event counted and the request log empty, so
        // that a test's later request counts cover only its own calls.
        Features()->LoadLocalFeature();
        ASSERT_TRUE(AwaitIdle());
        ASSERT_NE(Local(), nullptr);
        ASSERT_EQ(Local()->GetRevision(), 1u);
        server->ClearReceived();
    }
    // Sales() is used unchecked, so a load must have begun before this is called.
    void SaveSeenTime(int64_t time) {
        Sales()->SetLastSalesSeenTime(time);
        Features()->SaveLocalFeature();
    }
    // A record's data is JSON kept as a string inside JSON, so its quotes carry a backslash: 77
    // gives LastSalesSeenTime\":77, with the comma. The comma ends the number, so that 5 does not
    // match 50.
    static std::string SeenText(int64_t time) {
        return "LastSalesSeenTime\\\":" + std::to_string(time) + ",";
    }

    FeatureUpdates updates;
};

TEST_F(IncrementalFeatureManagerTest, ANewPlayerGetsTheDefaultsAtRevisionOneAndOneEvent) {
    Features()->LoadLocalFeature();
    ASSERT_TRUE(AwaitIdle());
    ASSERT_NE(Local(), nullptr);
    EXPECT_EQ(Local()->GetRevision(), 1u);
    EXPECT_EQ(updates.count, 1);
    EXPECT_EQ(Calls(kFeatureCreate), 1);
    const Held held = ServerHolds(Key());
    EXPECT_EQ(held.revision, 1);
    EXPECT_EQ(held.data.find("[{\"FeatureID\":\"Events\""), 0u);
    EXPECT_NE(held.data.find("LastSalesSeenTime\\\":-1"), std::string::npos);
}

TEST_F(IncrementalFeatureManagerTest, ASaveDuringTheCreationWaitsAndGoesOutAtRevisionOne) {
    Features()->LoadLocalFeature();
    // No wait comes before this save, so the record has to exist as soon as LoadLocalFeature
    // returns, before the server has answered.
    SaveSeenTime(77);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Calls(kFeatureCreate), 1);
    EXPECT_EQ(Calls(kFeatureCas), 1);
    // The creation made revision 1 and the store that waited for it made revision 2.
    EXPECT_EQ(Local()->GetRevision(), 2u);
    EXPECT_NE(ServerHolds(Key()).data.find(SeenText(77)), std::string::npos);
}

TEST_F(IncrementalFeatureManagerTest, ThreeSavesWhileAStoreIsOutSendOneMoreStoreWithTheThird) {
    Created();
    // The first save goes out at once. The second waits, and the third takes its place, so the
    // value 2 is never sent. Two stores on top of revision 1 end at revision 3.
    SaveSeenTime(1);
    SaveSeenTime(2);
    SaveSeenTime(3);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Calls(kFeatureCas), 2);
    EXPECT_EQ(StoresCarrying(SeenText(1)), 1);
    EXPECT_EQ(StoresCarrying(SeenText(2)), 0);
    EXPECT_EQ(StoresCarrying(SeenText(3)), 1);
    EXPECT_EQ(Local()->GetRevision(), 3u);
    EXPECT_EQ(ServerHolds(Key()).revision, 3);
}

struct FeatureFaultCase {
    const char* name;
    FaultKind kind;
};

std::string FeatureFaultName(const ::testing::TestParamInfo<FeatureFaultCase>& info) {
    return info.param.name;
}

// In the first two kinds the server does the work and only the reply goes wrong, so the client
// cannot tell from a bad reply whether its request took effect. Stores and creations both run
// through this list.
const FeatureFaultCase kFeatureFaults[] = {
    {"CarriedOutReplyDropped", FaultKind::CarryOutThenDropReply},
    {"CarriedOutThen500", FaultKind::CarryOutThenServerError},
    {"ServerError", FaultKind::ServerError},
    {"Dropped", FaultKind::DropReply},
    {"TruncatedBody", FaultKind::TruncateBody},
};

class FeatureStoreFault : public IncrementalFeatureManagerTest,
                          public ::testing::WithParamInterface<FeatureFaultCase> {};

TEST_P(FeatureStoreFault, TheStoreLandsOnceAndTheNextSaveGoesAtTheNextRevision) {
    Created();
    // Armed after Created, so the blob is already at revision 1 and the fault meets the first
    // store.
    Arm(GetParam().kind, kFeatureCas, Key());
    SaveSeenTime(5);
    ASSERT_TRUE(AwaitIdle());
    // Revision 2 means that the store landed exactly once: a second landing would give 3, and a
    // lost store would leave 1.
    EXPECT_EQ(ServerHolds(Key()).revision, 2);
    EXPECT_EQ(Local()->GetRevision(), 2u);
    SaveSeenTime(6);
    ASSERT_TRUE(AwaitIdle());
    const Held held = ServerHolds(Key());
    EXPECT_EQ(held.revision, 3);
    EXPECT_NE(held.data.find(SeenText(6)), std::string::npos);
    EXPECT_EQ(Local()->GetRevision(), 3u);
    // This is the event of the creation. Settling a store of the player's own change fires none,
    // since nothing new came in for the listeners.
    EXPECT_EQ(updates.count, 1);
    EXPECT_FALSE(ErrorPopup::IsShowing() || ErrorPopup::PendingCount() > 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, FeatureStoreFault, ::testing::ValuesIn(kFeatureFaults), FeatureFaultName);

class FeatureCreationFault : public IncrementalFeatureManagerTest,
                             public ::testing::WithParamInterface<FeatureFaultCase> {};

TEST_P(FeatureCreationFault, TheBlobIsMadeOnceAndTakenOverWithOneEvent) {
    Arm(GetParam().kind, kFeatureCreate, Key());
    Features()->LoadLocalFeature();
    ASSERT_TRUE(AwaitIdle());
    ASSERT_NE(Local(), nullptr);
    EXPECT_EQ(Local()->GetRevision(), 1u);
    // Revision 1 shows that the recovery did not store over a blob which the spoiled request had
    // already made.
    EXPECT_EQ(ServerHolds(Key()).revision, 1);
    EXPECT_EQ(updates.count, 1);
    EXPECT_FALSE(ErrorPopup::IsShowing() || ErrorPopup::PendingCount() > 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, FeatureCreationFault, ::testing::ValuesIn(kFeatureFaults), FeatureFaultName);

TEST_F(IncrementalFeatureManagerTest, AnotherDevicesBlobIsTakenInWithOneEventAndTheChangeHereDropped) {
    Created();
    const Held before = ServerHolds(Key());
    std::string other = before.data;
    const std::string defaults = "LastSalesSeenTime\\\":-1,";
    other.replace(other.find(defaults), defaults.size(), SeenText(900));
    // Moves the server to revision 2 while the manager still believes in 1, so the save that
    // follows is sent against an old revision and refused.
    ASSERT_EQ(StoreAs(sessionA, Key(), other, 1), "");
    SaveSeenTime(5);
    ASSERT_TRUE(AwaitIdle());
    // One event from the creation and one from taking in the other device's blob.
    EXPECT_EQ(updates.count, 2);
    EXPECT_EQ(Sales()->GetLastSalesSeenTime(), 900);
    EXPECT_EQ(Local()->GetRevision(), 2u);
    const Held held = ServerHolds(Key());
    EXPECT_EQ(held.revision, 2);
    // The whole text is compared, so the manager must not have stored anything over the blob it
    // took in.
    EXPECT_EQ(held.data, other);
}

TEST_F(IncrementalFeatureManagerTest, TheLoginDocumentsCopyIsReadWithoutARequest) {
    // The copy is filed under "incfeature" and then under the player's id. Its value is the array
    // of records itself, with each record's Data again a string of JSON.
    const std::string document = "{\"incfeature\":{\"" + std::to_string(userA) +
                                 "\":{\"revision\":7,\"value\":[{\"FeatureID\":\"Sales\",\"Data\":"
                                 "\"{\\\"LastSalesSeenTime\\\":12}\"}]}}}";
    rapidjson::Document parsed;
    ASSERT_TRUE(cocos2d::JsonReader::parse(document, parsed));
    Features()->LoadLocalFeature(parsed);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Calls("blob/car"), 0);
    EXPECT_EQ(updates.count, 1);
    EXPECT_EQ(Local()->GetRevision(), 7u);
    EXPECT_EQ(Sales()->GetLastSalesSeenTime(), 12);

    // Now the document holds only another player's blob. Nothing in it fits the local player, so
    // the load has to ask the server, which is the one read counted below.
    IncrementalFeatureManager::Dispose();
    rapidjson::Document otherPlayer;
    ASSERT_TRUE(cocos2d::JsonReader::parse(
        "{\"incfeature\":{\"" + std::to_string(userB) + "\":{\"revision\":7,\"value\":[]}}}", otherPlayer));
    Features()->LoadLocalFeature(otherPlayer);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Calls("blob/car"), 1);
}

TEST_F(IncrementalFeatureManagerTest, AStoreAnsweredAfterALogoutChangesNothing) {
    Created();
    SaveSeenTime(5);
    // The store of 5 is still out at this point. The server carries it out, but its reply must
    // neither bring a state back nor fire an event.
    IncrementalFeatureManager::Dispose();
    const int before = updates.count;
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Local(), nullptr);
    EXPECT_EQ(updates.count, before);
    Features()->LoadLocalFeature();
    ASSERT_TRUE(AwaitIdle());
    ASSERT_NE(Local(), nullptr);
    // Revision 2 and the value 5 are read from the server, which shows that the store landed
    // although its sender was gone.
    EXPECT_EQ(Local()->GetRevision(), 2u);
    EXPECT_EQ(Sales()->GetLastSalesSeenTime(), 5);
    SaveSeenTime(6);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(ServerHolds(Key()).revision, 3);
}

TEST_F(IncrementalFeatureManagerTest, AListenerDisposingTheManagerInTheEventIsSafe) {
    // The manager is disposed from inside an event it fires itself, so after firing it must not go
    // on using its own state. The save below is still waiting at that moment, which gives it work
    // it could wrongly continue.
    updates.onEvent = [] { IncrementalFeatureManager::Dispose(); };
    Features()->LoadLocalFeature();
    SaveSeenTime(3);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(updates.count, 1);
    EXPECT_EQ(Local(), nullptr);
}

TEST_F(IncrementalFeatureManagerTest, TheMatchmakingReachesTheLocalRecordOnceTheBlobIsRead) {
    EXPECT_EQ(GameDataManager::GetInstance()->GetMatchMakingData(), nullptr);
    Created();
    // The pointers are compared, not the contents: GameDataManager hands out the very record
    // inside the local state, so a change made through one is seen through the other.
    EXPECT_EQ(GameDataManager::GetInstance()->GetMatchMakingData(),
              Local()->GetFeatureData(MatchmakingData::kFeatureId));
    EXPECT_EQ(Features()->FindLocalRecord<NewTagData>(), Local()->GetFeatureData(NewTagData::kFeatureId));
}

// A clear (a logout, a guest's social login) forgets the states and the store out: nothing goes while
// the player is away, but the change that waited is his, kept on disk, and at the next load it is taken
// in and stored on top of the store that was out; a save after it goes out at once.
TEST_F(IncrementalFeatureManagerTest, AClearKeepsTheWaitingSaveForThePlayersNextLoad) {
    Created();
    SaveSeenTime(1);
    // The store of 1 is out, so this change waits and is the one that Clear has to keep.
    SaveSeenTime(2);
    Features()->Clear();
    EXPECT_EQ(Local(), nullptr);
    EXPECT_EQ(Sales(), nullptr);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(StoresCarrying(SeenText(2)), 0);
    // Neither the clear nor the late reply to the store of 1 fires an event; the count is still
    // that of the creation.
    EXPECT_EQ(updates.count, 1);
    Features()->LoadLocalFeature();
    ASSERT_TRUE(AwaitIdle());
    ASSERT_NE(Sales(), nullptr);
    EXPECT_EQ(Sales()->GetLastSalesSeenTime(), 2);
    EXPECT_EQ(StoresCarrying(SeenText(2)), 1);
    server->ClearReceived();
    SaveSeenTime(4);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Calls(kFeatureCas), 1);
    // The creation gives 1, the store of 1 gives 2, the kept change stored at the next load gives
    // 3, and this save gives 4.
    EXPECT_EQ(ServerHolds(Key()).revision, 4);
    EXPECT_EQ(Local()->GetRevision(), 4u);
}

TEST_F(IncrementalFeatureManagerTest, AWordIsTaggedNewOnceAcrossTwoLogins) {
    // The threshold is shared by the whole process, so its old value is kept here and put back at
    // the end.
    const unsigned int threshold = GameSettings::GetNewWordThreshold();
    GameSettings::SetNewWordThreshold(100);
    Created();
    auto* tags = dynamic_cast<NewTagData*>(Local()->GetFeatureData(NewTagData::kFeatureId));
    ASSERT_TRUE(tags->IsNewWord(150));
    tags->AddUsedNewWordId(150);
    Features()->SaveLocalFeature();
    ASSERT_TRUE(AwaitIdle());
    IncrementalFeatureManager::Dispose();
    Features()->LoadLocalFeature();
    ASSERT_TRUE(AwaitIdle());
    // The earlier pointer belonged to the manager that was disposed, so the record has to be
    // looked up again.
    tags = dynamic_cast<NewTagData*>(Local()->GetFeatureData(NewTagData::kFeatureId));
    EXPECT_FALSE(tags->IsNewWord(150));
    // With 151 still new, the saved data marks the one word that was used and not every word up to
    // it.
    EXPECT_TRUE(tags->IsNewWord(151));
    GameSettings::SetNewWordThreshold(threshold);
}

}  // namespace
}  // namespace gametest
