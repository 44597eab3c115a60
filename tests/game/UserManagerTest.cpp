// The user registry against the loopback server: one store of the local record in flight with the
// newest waiting, a record stored first elsewhere read back without a dialog, one read per record in
// flight, and the once-per-process push to at most 50 friends who play.

#include "UserManager.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BadgeDictionary.h"
#include "CurrencyManager.h"
#include "EconomyOutbox.h"
#include "EventManager.h"
#include "FacebookFriendListIdsMappedEvent.h"
#include "FacebookImpl.h"
#include "GameServer.h"
#include "GameSettings.h"
#include "Storage.h"
#include "LoginFixture.h"
#include "ServerBlob.h"
#include "ConfigDocuments.h"
#include "ServerBlobCache.h"
#include "WordListBuilder.h"
#include "YondelServer.h"
#include "game/model/UserData.h"
#include "game/ui/ErrorPopup.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/ChildTest.h"
#include "support/ScopedEnv.h"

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
    // The record as the server's file holds it, read without a session of this process.
    std::string ServerHoldsRecord() {
        gameserver::Storage storage(options.databasePath, 5000);
        const auto blob = storage.ReadBlob("", Key());
        storage.FinishCall();
        return blob ? blob->data : "";
    }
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


// --- A badge completed during an outage ---

// Every call the game makes is lost for that many seconds of the game's time, from the moment the
// badge's last word is drawn.
class BadgeOutageTest : public UserManagerTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        BadgeDictionary::GetInstance()->Reset();
        UserManagerTest::TearDown();
    }
    // The shipped badge list (badge 2: "cake", "cookie", "donut", worth 75 coins), built and loaded.
    static void LoadBadges() {
        std::string error;
        ASSERT_TRUE(wordlist::BuildWordList(BadgeDictionary::GetBadgeFilePath(), "en_us", error)) << error;
        BadgeDictionary::GetInstance()->Load();
        ASSERT_FALSE(BadgeDictionary::GetInstance()->GetMap().empty());
    }
    long long ServerCoins() {
        gameserver::Storage storage(options.databasePath, 5000);
        const long long coins = storage.Coins(static_cast<long long>(account.userId));
        storage.FinishCall();
        return coins;
    }
};

// The reward's resend used to reach the server before the record that holds the badge (whose saver
// gave up after five tries), and the refusal was taken as settled: the coins shown went away again. The
// scene asks for the badge's reward in the list, which is the server's catalogue reward.
TEST_P(BadgeOutageTest, TheBadgePaysOnceTheTitleBarShowsTheServersCoinsAndTheRecordHoldsTheBadge) {
    LogIn("badge@example.test");
    LoadBadges();
    const long long before = ServerCoins();
    ASSERT_EQ(CurrencyManager::GetInstance()->getCoinCount(), before);
    Local()->RecordWordDrawn("cake");
    Local()->RecordWordDrawn("cookie");
    ASSERT_TRUE(AwaitIdle());

    gameserver::Fault lost;
    lost.kind = gameserver::FaultKind::DropReply;
    server->GetFaults().Add(lost, 1000000);
    // The drawing's send: the record with the last word saved, then the badge's scene asks for its coins.
    Local()->RecordWordDrawn("donut");
    UserManager::GetInstance()->SaveLocalUser();
    const int reward = BadgeDictionary::GetInstance()->GetMap().at(2).coinReward;
    ASSERT_EQ(reward, 75);
    CurrencyManager::GetInstance()->OnBadgeUnlocked(reward);
    PumpFrames(60 * GetParam());
    server->GetFaults().Clear();
    ASSERT_TRUE(AwaitIdle());
    ASSERT_TRUE(PumpUntil([] { return EconomyOutbox::GetInstance()->IsSettled(); }, 60 * 120));
    ASSERT_TRUE(AwaitIdle());

    EXPECT_EQ(ServerCoins(), before + reward);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), ServerCoins()) << "the title bar";
    EXPECT_NE(ServerHoldsRecord().find("\"Badges\":{\"2\":135}"), std::string::npos) << ServerHoldsRecord();
    EXPECT_TRUE(EconomyOutbox::GetInstance()->Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Seconds, BadgeOutageTest, ::testing::Values(10, 20, 30, 45, 60),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Outage" + std::to_string(info.param) + "s";
                         });

// --- The record's change across a kill ---

constexpr char kRecordChildFolder[] = "CC_RECORD_CHILD_FOLDER";
constexpr char kRecordChildServer[] = "CC_RECORD_CHILD_SERVER";
// "change": logs in, changes the record once told to and plays on until killed; "restart": logs in and
// plays for a while.
constexpr char kRecordChildRole[] = "CC_RECORD_CHILD_ROLE";
constexpr unsigned kChangedTurns = 77;

// A wait for the other process, which runs on the machine's clock and not on this one's frames.
std::function<bool()> GivingTheRecordChildTime(std::function<bool()> done) {
    return [done = std::move(done)] {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return false;
    };
}

// The game's run as a process of its own on the parent's server and data folder.
class RecordChild : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        const char* folder = std::getenv(kRecordChildFolder);
        const char* base = std::getenv(kRecordChildServer);
        ASSERT_TRUE(folder != nullptr && base != nullptr);
        cctest::setEnv("CC_SERVER_MAIN_URL", base);
        cctest::setEnv("CC_SERVER_MOBILE_DATA_URL", base);
        cctest::setEnv("CC_CONFIG_URL", (std::string(base) + gameserver::kStaticBasePath).c_str());
        YondelServer::Init();
        YondelServer::SetAppName("vellorymobile");
        YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
        YondelServer::SetDeviceID("iPhone9,1");
        YondelServer::SetClock([] { return kServerNow; });
        YondelServer::SetServerTime(static_cast<int>(kServerNow));
        static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance())->setWritablePath(folder);
        GameSettings::Shutdown();
        GameSettings::Init();
        ServerBlobCache::Close();
        ServerBlobCache::GetInstance()->Open();
        // Each frame starts once the calls out are answered, however loaded the machine.
        answerBeforeFrames = true;
        ColdStart();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_TRUE(AwaitIdle());
    }
};

// Run only as a child of the test below.
TEST_F(RecordChild, DISABLED_PlaysItsRole) {
    const std::string folder = std::getenv(kRecordChildFolder);
    if (std::string(std::getenv(kRecordChildRole)) == "change") {
        std::ofstream(folder + "/child-ready").put('1');
        ASSERT_TRUE(PumpUntil(
            GivingTheRecordChildTime([&folder] { return std::ifstream(folder + "/child-go").good(); }),
            60 * 120));
        UserManager::GetInstance()->GetLocalUserData()->SetTurnCounter(kChangedTurns);
        PumpUntil(GivingTheRecordChildTime([] { return false; }), 60 * 600);
    } else {
        PumpUntil(GivingTheRecordChildTime([] { return false; }), 60 * 5);
        EXPECT_TRUE(AwaitIdle());
    }
}

// The record's change meets six failed stores: its saver used to keep it in memory only once its
// retries ran out, and the kill that followed lost it. The change is on disk, and the next launch on
// the same folder stores it.
TEST_F(UserManagerTest, ARecordChangeThatFailedSixStoresBeforeAKillIsStoredAfterTheRestart) {
    account = MakeAccount("killed@example.test");
    StoreAccount(account);
    const std::vector<std::string> shared = {std::string(kRecordChildFolder) + "=" + writable.path(),
                                             std::string(kRecordChildServer) + "=" + server->BaseURL()};
    std::vector<std::string> change = shared;
    change.push_back(std::string(kRecordChildRole) + "=change");
    const pid_t child = cctest::StartChildTest("RecordChild.DISABLED_PlaysItsRole", change);
    ASSERT_GT(child, 0);
    const bool ready = PumpUntil(
        GivingTheRecordChildTime([this] { return std::ifstream(writable.path() + "/child-ready").good(); }),
        60 * 120);
    gameserver::Fault failed;
    failed.kind = gameserver::FaultKind::ServerError;
    failed.path = "mobile_controller/blob/cas";
    failed.key = Key();
    server->GetFaults().Add(failed, 1000);
    server->ClearReceived();
    std::ofstream(writable.path() + "/child-go").put('1');
    const std::string changed = "\"TurnCounter\":" + std::to_string(kChangedTurns);
    const bool sixFailed = PumpUntil(GivingTheRecordChildTime([&] { return StoresCarrying(changed) >= 6; }),
                                     60 * 600);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(ready) << "the child did not log in";
    ASSERT_TRUE(sixFailed) << "the child did not try six stores";

    server->GetFaults().Clear();
    ASSERT_EQ(ServerHoldsRecord().find(changed), std::string::npos) << "a store landed";
    std::vector<std::string> restart = shared;
    restart.push_back(std::string(kRecordChildRole) + "=restart");
    const pid_t next = cctest::StartChildTest("RecordChild.DISABLED_PlaysItsRole", restart);
    ASSERT_GT(next, 0);
    waitpid(next, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(ServerHoldsRecord().find(changed), std::string::npos) << ServerHoldsRecord();
}

}  // namespace
}  // namespace gametest
