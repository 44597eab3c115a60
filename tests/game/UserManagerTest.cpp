// The user registry against the loopback server: one store of the local record in flight with the
// newest waiting, a record stored first elsewhere read back without a dialog, one read per record in
// flight, and the once-per-process push to at most 50 friends who play.

#include "UserManager.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "EventManager.h"
#include "FacebookFriendListIdsMappedEvent.h"
#include "FacebookImpl.h"
#include "GameServer.h"
#include "GameSettings.h"
#include "Storage.h"
#include "LoginFixture.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "game/model/UserData.h"
#include "game/ui/ErrorPopup.h"

namespace gametest {
namespace {

class UserManagerTest : public LoginFixture {
protected:
    void LogIn(const std::string& email) {
        account = MakeAccount(email);
        StoreAccount(account);
        ColdStart();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_TRUE(AwaitIdle());
        server->ClearReceived();
    }
    std::string Key() const { return std::to_string(account.userId) + ":user"; }
    int StoresCarrying(const std::string& text) {
        int count = 0;
        for (const auto& call : server->GetReceived()) {
            count += call.target.find("blob/cas") != std::string::npos &&
                     call.body.find(text) != std::string::npos;
        }
        return count;
    }
    static UserData* Local() { return UserManager::GetInstance()->GetLocalUserData(); }
    // Another device stores the record at the revision this one holds.
    bool StoreFromAnotherDevice(const std::string& record) {
        httplib::Client client("127.0.0.1", port);
        const std::string target = "/mobile_controller/blob/cas?app_name=vellorymobile&sku=paid&v=1&key=" +
                                   httplib::detail::encode_query_param(Key()) +
                                   "&revision=" + std::to_string(Local()->GetRevision()) +
                                   "&session_id=" + GameSettings::GetSessionID();
        const auto reply = client.Post(target.c_str(), record, "application/octet-stream");
        return reply && !reply->has_header("error_code");
    }

    Account account;
};

TEST_F(UserManagerTest, ThreeSavesSendOneStoreAndThenTheNewestWithTheNewRevision) {
    LogIn("three@example.test");
    Local()->SetTurnCounter(1);
    Local()->SetTurnCounter(2);
    Local()->SetTurnCounter(3);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Received("blob/cas"), 2);
    EXPECT_EQ(StoresCarrying("\"TurnCounter\":1"), 1);
    EXPECT_EQ(StoresCarrying("\"TurnCounter\":2"), 0);
    EXPECT_EQ(StoresCarrying("\"TurnCounter\":3"), 1);
    EXPECT_NE(ServerRecord(Key()).find("\"TurnCounter\":3"), std::string::npos);
}

TEST_F(UserManagerTest, ARecordStoredFirstByAnotherDeviceIsReadBackWithoutADialog) {
    LogIn("other@example.test");
    ASSERT_TRUE(StoreFromAnotherDevice("{\"ID\":1,\"TurnCounter\":11}"));

    Local()->SetTurnCounter(4);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Local()->GetTurnCounter(), 11u);
    EXPECT_FALSE(ErrorPopup::IsShowing());
    EXPECT_NE(ServerRecord(Key()).find("\"TurnCounter\":11"), std::string::npos);
}

// The record read back after another device's store kept revision 0: every later save was refused as
// another conflict and dropped.
TEST_F(UserManagerTest, AfterAnotherDevicesStoreTheNextSaveLands) {
    LogIn("after@example.test");
    ASSERT_TRUE(StoreFromAnotherDevice("{\"ID\":1,\"TurnCounter\":11}"));
    Local()->SetTurnCounter(4);
    ASSERT_TRUE(AwaitIdle());
    ASSERT_EQ(Local()->GetTurnCounter(), 11u);

    Local()->SetTurnCounter(12);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_NE(ServerRecord(Key()).find("\"TurnCounter\":12"), std::string::npos) << ServerRecord(Key());
    EXPECT_EQ(Local()->GetTurnCounter(), 12u);
    EXPECT_FALSE(ErrorPopup::IsShowing());
}

// A first store of a new player's record that failed after the server carried it out used to leave
// the save made meanwhile unsent and the record at revision 0: the next save was refused as another
// device's and dropped.
TEST_F(UserManagerTest, AFailedFirstStoreOfANewRecordIsSettledAndTheNextSaveLands) {
    account = MakeAccount("first@example.test");
    StoreAccount(account);
    gameserver::Fault fault;
    fault.kind = gameserver::FaultKind::CarryOutThenServerError;
    fault.path = "mobile_controller/blob/create";
    fault.key = Key();
    server->GetFaults().Add(fault);
    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_GT(Local()->GetRevision(), 0);

    Local()->SetTurnCounter(5);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_NE(ServerRecord(Key()).find("\"TurnCounter\":5"), std::string::npos) << ServerRecord(Key());
    EXPECT_EQ(Local()->GetTurnCounter(), 5u);
    EXPECT_FALSE(ErrorPopup::IsShowing());
}

// The first session of a new account never opened the blob cache: nothing it stored or read was kept.
TEST_F(UserManagerTest, TheFirstSessionOfANewAccountKeepsItsRecordInTheBlobCache) {
    ServerBlobCache::Close();
    LogIn("cached@example.test");
    ServerBlob cached(Key().c_str(), "");
    ASSERT_TRUE(ServerBlobCache::GetInstance()->LoadBlob(&cached));
    EXPECT_EQ(std::string(cached.GetData().begin(), cached.GetData().end()), ServerRecord(Key()));
}

TEST_F(UserManagerTest, LoadingARecordTwiceBeforeItsReplyReadsItOnce) {
    const Account opponent = MakeAccount("opponent@example.test");
    LogIn("reader@example.test");
    UserData* first = UserManager::GetInstance()->LoadUserData(opponent.userId);
    UserData* second = UserManager::GetInstance()->LoadUserData(opponent.userId);
    EXPECT_EQ(first, second);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Received("blob/car"), 1);
    EXPECT_FALSE(UserManager::GetInstance()->IsLoading(opponent.userId));
}

TEST_F(UserManagerTest, AFirstInstallPushesToTheFirstFiftyOfSixtyFriendsOnce) {
    LogIn("installer@example.test");
    GameSettings::SetFirstInstall(true);
    std::vector<uint64_t> socialIds;
    for (uint64_t i = 1; i <= 60; ++i) {
        UserManager::GetInstance()->MapFacebookIDToID(9000 + i, 100 + i);
        socialIds.push_back(9000 + i);
    }
    UserManager::GetInstance()->SendInstallerOrLapserPN(socialIds);
    UserManager::GetInstance()->SendInstallerOrLapserPN(socialIds);
    ASSERT_TRUE(AwaitIdle());
    GameSettings::SetFirstInstall(false);
    std::vector<std::string> bodies;
    for (const auto& call : server->GetReceived()) {
        if (call.target.find("bulk_push_notification") != std::string::npos) bodies.push_back(call.body);
    }
    ASSERT_EQ(bodies.size(), 1u);
    rapidjson::Document body;
    body.Parse(bodies[0].c_str());
    ASSERT_TRUE(body.IsObject() && body.HasMember("gamelist_ids") && body["gamelist_ids"].IsArray())
        << bodies[0];
    const auto& ids = body["gamelist_ids"];
    ASSERT_EQ(ids.Size(), 50u);
    EXPECT_EQ(ids[0].GetUint64(), 101u);
    EXPECT_EQ(ids[49].GetUint64(), 150u);
    EXPECT_STREQ(body["name"].GetString(), "install_event");
}

class MappedEvents {
public:
    MappedEvents() { EventManager::GetInstance()->RegisterForEvent(this, &MappedEvents::On); }
    ~MappedEvents() { EventManager::GetInstance()->UnRegisterForEvent(this, &MappedEvents::On); }
    MappedEvents(const MappedEvents&) = delete;
    MappedEvents& operator=(const MappedEvents&) = delete;
    void On(FacebookFriendListIdsMappedEvent*) { ++count; }
    int count = 0;
};

constexpr uint64_t kFirstFriend = 70000000;
constexpr long long kFirstFriendAccount = 900000;

// Every friend of the list plays, each with an account linked to his social id on the server.
struct FriendsCase {
    const char* name;
    int friends;
    // Lookups the server fails before it answers again.
    int failedPages;
};

class FriendsWhoPlayTest : public UserManagerTest, public ::testing::WithParamInterface<FriendsCase> {
protected:
    void Configure(gameserver::Options& serverOptions) override {
        gameserver::Storage storage(serverOptions.databasePath, 1000);
        for (int i = 0; i < GetParam().friends; ++i) {
            storage.WriteBlob(gameserver::kSocialIdentityBucket, std::to_string(kFirstFriend + i),
                              gameserver::StoredBlob{kFirstFriendAccount + i, "", 1, ""});
        }
        storage.FinishCall();
    }
    void TearDown() override {
        FacebookImpl::GetInstance()->Reset();
        UserManagerTest::TearDown();
    }
};

// The server looks up a bounded number of ids a call: a longer list goes in pages, and the friends
// of all pages are mapped and announced once; a page that fails takes none of the others with it.
TEST_P(FriendsWhoPlayTest, AllAreMappedAndAnnouncedOnce) {
    const FriendsCase& c = GetParam();
    LogIn("friendly@example.test");
    gameserver::Fault refused;
    refused.kind = gameserver::FaultKind::ServerError;
    refused.path = "mobile_controller/multi_fb_mobile_user_lookup";
    if (c.failedPages > 0) server->GetFaults().Add(refused, c.failedPages);
    MappedEvents mapped;
    std::string page = "{\"data\":[";
    for (int i = 0; i < c.friends; ++i) {
        if (i > 0) page += ",";
        page += "{\"id\":\"" + std::to_string(kFirstFriend + i) + "\",\"name\":\"F" + std::to_string(i) + "\"}";
    }
    FacebookImpl::GetInstance()->onAPI("my_friends", page + "]}");
    ASSERT_EQ(FacebookImpl::GetInstance()->GetFriendList().size(), static_cast<size_t>(c.friends));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(mapped.count, 1);
    int unmapped = 0;
    for (int i = 0; i < c.friends; ++i) {
        unmapped += UserManager::GetInstance()->GetIDByFacebookID(kFirstFriend + i) !=
                    static_cast<uint64_t>(kFirstFriendAccount + i);
    }
    // A failed page is one page of friends at most.
    EXPECT_LE(unmapped, c.failedPages * 5000);
    if (c.failedPages == 0) {
        EXPECT_EQ(unmapped, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Friends, FriendsWhoPlayTest,
                         ::testing::Values(FriendsCase{"FiveThousandAndOne", 5001, 0},
                                           FriendsCase{"TwelveThousand", 12000, 0},
                                           FriendsCase{"TwelveThousandOnePageFailing", 12000, 1}),
                         [](const ::testing::TestParamInfo<FriendsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
