// Grants, purchases, spends and bomb use through the economy outbox against the loopback game server,
// which keeps its database in a file so that it can be restarted: whatever the network, the server, the
// end of the game's run or another account's login does, each call is paid once, to the account that
// made it, and the counts shown end equal to the server's.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#undef DELETE

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "AdColonyRewardPopUp.h"
#include "AdManager.h"
#include "Catalogue.h"
#include "CommandManager.h"
#include "CurrencyConfig.h"
#include "CurrencyManager.h"
#include "EconomyOutbox.h"
#include "EventManager.h"
#include "ExperimentService.h"
#include "ExperimentManager.h"
#include "GameServer.h"
#include "GameSettings.h"
#include "InviteManager.h"
#include "LazyRequest.h"
#include "LeaderboardOps.h"
#include "LocalNotificationManager.h"
#include "LogoutEvent.h"
#include "PlatformStore.h"
#include "RequestRecorder.h"
#include "RetrySchedule.h"
#include "Secrets.h"
#include "SoundManager.h"
#include "Spinner.h"
#include "StoreFixture.h"
#include "WebRequest.h"
#include "YondelServer.h"
#include "YondelServerOp.h"
#include "base/Director.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/ui/BundleUIFixture.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/ChildTest.h"
#include "support/TempFolder.h"

namespace {

using gameserver::FaultKind;

constexpr int kBombPack = 101;
constexpr long long kServerNow = 2000000000;
// More lost calls than the retry schedule has waits: the outage outlasts the last of them.
constexpr int kOutageCalls = 8;
// Every try the game server's transport makes of one send: the call ends without an answer. (The video
// network's confirmation is tried once a send.)
constexpr int kOneSendsTries = 6;
// Frames past a video's answer by which its reward popup shows (one second later).
constexpr int kPopupFrames = 65;
// The video network of the pre-login configuration, 5 coins a coin video, as the client and the
// loopback server both read it.
constexpr char kVideoAds[] =
    R"("unity_ads_config": {"unity_ads_enabled": true, "unity_ads_coin_reward": 5, "unity_ads_bomb_reward": 1})";
constexpr char kNoVideoAds[] =
    R"({"unity_ads_config": {"unity_ads_enabled": false, "unity_ads_coin_reward": 0, "unity_ads_bomb_reward": 0}})";
// An invited friend's worth under the share-incentive variant the player is given.
constexpr int kInviteVariant = 2;
constexpr int kInviteCoins = 10;
constexpr uint64_t kInvitedFriend = 9001;

// The client's video configuration, read as the login reads the pre-login document.
void ReadVideoConfiguration(const std::string& notifications) {
    rapidjson::Document document;
    document.Parse(notifications.c_str());
    LocalNotificationManager::ParseNotificationJson(&document);
}

// The reward popups the player was shown: the invite's and the notification's through their links,
// the video's on the running scene.
int& AnnouncedRewards() {
    static int announced = 0;
    return announced;
}

void HookRewardPopups() {
    AnnouncedRewards() = 0;
    InviteManager::GetLinks().showRewardPopup = [](const std::string&, const std::string&, int, bool,
                                                   const std::string&) { ++AnnouncedRewards(); };
    LocalNotificationManager::GetLinks().showRewardPopup = [](const std::string&, const std::string&) {
        ++AnnouncedRewards();
    };
}

int RewardPopupsShown() {
    int shown = AnnouncedRewards();
    if (cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene())
        for (cocos2d::Node* child : scene->getChildren())
            shown += dynamic_cast<AdColonyRewardPopUp*>(child) != nullptr ? 1 : 0;
    return shown;
}

// What a fresh process holds of the invite rewards, the command queue, the experiments and the video
// networks: nothing.
void ForgetInvitesQueueAndVideos() {
    InviteManager::GetInstance()->Reset();
    CommandManager::GetInstance()->Clear();
    ExperimentManager::getInstance()->Reset();
    AdManager::Reset();
}

struct Account {
    std::string session;
    unsigned long long id = 0;
};

class EconomyOutboxTest : public BundleUIFixture {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        savedWritable = cocos2d::FileUtils::getInstance()->getWritablePath();
        static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance())
            ->setWritablePath(writable.path());
        GameSettings::Shutdown();
        GameSettings::Init();
        SoundManager::SetPlayHook([](SoundTrack) {});
        options.clock = [this] { return serverNow; };
        options.databasePath = serverFolder.path() + "server.db";
        gameserver::Challenge challenge;
        challenge.drawings.push_back({"1:wc1", "artist", 1, 30, "track"});
        challenge.drawings.push_back({"1:wc2", "artist", 1, 30, "track"});
        challenge.milestones.push_back({1, 1, 2});
        challenge.milestones.push_back({2, 1, 2});
        options.challenge = challenge;
        // Reward 1137 (50 coins) of a reminder, claimable for an hour.
        options.notificationsJson = R"({"notification_templates": {"weekly_challenge":
            {"reward_id": 1137, "reward_expiration_time": 3600, "times": [60], "message": {"en": "x"}}}, )" +
                                    std::string(kVideoAds) + "}";
        // The share incentive's variant the experiments serve the player: the server pays each counted
        // install of a friend he invited at its worth.
        experiments.SetVariant("native_share_incentive", std::to_string(kInviteVariant));
        server = std::make_unique<gameserver::GameServer>(options);
        gameserver::AddExperimentCalls(*server, experiments);
        server->RecordRequests();
        port = server->Start();
        ASSERT_GT(port, 0);
        mainUrl = std::make_unique<gametest::ScopedEnv>("CC_SERVER_MAIN_URL", server->BaseURL().c_str());
        dataUrl =
            std::make_unique<gametest::ScopedEnv>("CC_SERVER_MOBILE_DATA_URL", server->BaseURL().c_str());
        YondelServer::Init();
        YondelServer::SetAppName("vellorymobile");
        YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
        YondelServer::SetDeviceID("iPhone9,1");
        LazyRequest::Reset();
        CurrencyConfig::init(gameserver::Catalogue::DefaultProducts());
        ReadVideoConfiguration("{" + std::string(kVideoAds) + "}");
        HookRewardPopups();
        a = MakeAccount("a@example.test");
        c = MakeAccount("c@example.test");
        StartStreakChallenge(a);
        StartStreakChallenge(c);
        CountInvitedInstall(a, "f1@example.test");
        CountInvitedInstall(a, "f2@example.test");
        LogInAs(a);
        settle();
    }
    void TearDown() override {
        settle();
        scene()->removeAllChildren();
        Spinner::DestroyInstance();
        LogOut();
        EconomyOutbox::GetInstance()->Reset();
        ForgetInvitesQueueAndVideos();
        ReadVideoConfiguration(kNoVideoAds);
        InviteManager::GetLinks() = InviteManager::Links();
        LocalNotificationManager::GetLinks().showRewardPopup = nullptr;
        PlatformStore::Reset();
        CurrencyConfig::Reset();
        LazyRequest::Reset();
        SoundManager::SetPlayHook(nullptr);
        server->Stop();
        GameSettings::Shutdown();
        static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance())
            ->setWritablePath(savedWritable);
        BundleUIFixture::TearDown();
    }

    static CurrencyManager* manager() { return CurrencyManager::GetInstance(); }
    static EconomyOutbox* outbox() { return EconomyOutbox::GetInstance(); }

    Account MakeAccount(const std::string& email) {
        Account account;
        gametest::RequestRecorder created;
        created.onCallback = [&account](YondelServerOp* op) {
            if (op->result != 1) return;
            account.session = op->reply["session_id"].GetString();
            account.id = op->reply["user_id"].GetUint64();
        };
        YondelServer::CreateEmailAccount(email.c_str(), &created, nullptr);
        EXPECT_TRUE(cctest::pumpUntil([&created] { return created.seen.calls >= 1; }));
        EXPECT_NE(account.id, 0u);
        return account;
    }

    // The account's stored feature records hold a started streak challenge, whose milestones the server
    // pays through the any-amount reward.
    void StartStreakChallenge(const Account& account) {
        httplib::Client client("127.0.0.1", port);
        const std::string key = std::to_string(account.id) + ":incfeature";
        const std::string target = "/mobile_controller/blob/create?app_name=vellorymobile&sku=paid&v=1&key=" +
                                   httplib::detail::encode_query_param(key) +
                                   "&session_id=" + account.session;
        const std::string records =
            R"([{"FeatureID":"StreakChallengeData","Data":"{\"StartedTime\":1,\"ExperimentVariant\":2}"}])";
        const auto reply = client.Post(target.c_str(), records, "application/octet-stream");
        ASSERT_TRUE(reply && reply->status == 200);
    }

    // A friend the account invited installs the game on a new device: his game names the inviter in the
    // inviter's queue and asks the server whether the device is new, the install the server counts.
    void CountInvitedInstall(const Account& inviter, const std::string& email) {
        const Account invited = MakeAccount(email);
        const std::string id = std::to_string(invited.id);
        httplib::Client client("127.0.0.1", port);
        const std::string key = std::to_string(inviter.id) + ":commandqueue";
        const std::string append = "/mobile_controller/blob/append?app_name=vellorymobile&sku=paid&v=1&key=" +
                                   httplib::detail::encode_query_param(key) + "&session_id=" + invited.session;
        const auto appended = client.Post(
            append.c_str(), "{\"Type\":\"recently_joined_friend\",\"friend_id\":" + id + "}\n",
            "application/octet-stream");
        ASSERT_TRUE(appended && appended->status == 200 && !appended->has_header("error_code"));
        const std::string signature =
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret());
        const std::string check =
            "/mobile_controller/check_is_new_install_by_invite?app_name=vellorymobile&device_id=iPhone9%2C1"
            "&signature=" +
            signature + "&sku=paid&v=1&session_id=" + invited.session;
        const auto checked = client.Post(check.c_str(), "{\"udid\":\"device-of-" + id + "\"}", "application/json");
        ASSERT_TRUE(checked && checked->body.find("\"is_new_device\":true") != std::string::npos);
    }

    // What the login does for the economy: the session in place, the counts read, the calls the
    // account left waiting sent.
    void LogInAs(const Account& account) {
        GameSettings::SetSessionID(account.session);
        GameSettings::SetMobileUserID(account.id);
        manager()->RefreshBalance();
        manager()->RefreshInventory();
        CommandManager::GetInstance()->RefreshQueue(static_cast<const void*>(nullptr));
        manager()->SendPendingStorePurchases();
        AdManager::InitRewardAdProvider();
    }
    // What the logout does for the economy.
    void LogOut() {
        LogoutEvent logout;
        EventManager::GetInstance()->FireEvent(&logout);
        GameSettings::SetSessionID("");
        GameSettings::SetMobileUserID(0);
        manager()->setCoinCount(0);
        manager()->setBombCount(0);
        manager()->Reset();
    }
    // The game's run ends (killed): nothing of memory is left, the writable folder is; the next run
    // logs the same account in.
    void KillAndRelaunch(const Account& account) {
        manager()->Reset();
        EconomyOutbox::GetInstance()->Reset();
        ForgetInvitesQueueAndVideos();
        PlatformStore::Reset();
        GameSettings::Shutdown();
        GameSettings::Init();
        manager()->setCoinCount(0);
        LogInAs(account);
    }
    void RestartServer() {
        server->Stop();
        server = std::make_unique<gameserver::GameServer>(options);
        gameserver::AddExperimentCalls(*server, experiments);
        server->RecordRequests();
        ASSERT_EQ(server->Start("127.0.0.1", port), port);
    }

    // Until nothing is out and nothing of the logged-in player waits; waits run on scripted frames.
    void settle() {
        ASSERT_TRUE(cctest::pumpUntil(
            [] {
                return !WebRequest::anyPendingRequests() && LazyRequest::GetPendingRequests() == 0 &&
                       !manager()->HasCallsOut() && !PlatformStore::IsPurchasing() &&
                       EconomyOutbox::GetInstance()->IsSettled();
            },
            60 * 400));
    }

    // The server's counts of an account, read under its session.
    long long ServerCoins(const Account& account) {
        long long coins = -1;
        WithSession(account, [&coins] {
            gametest::RequestRecorder balance;
            balance.onCallback = [&coins](YondelServerOp* op) {
                if (op->result == 1 && op->reply.HasMember("gc_mqhr_hard"))
                    coins = op->reply["gc_mqhr_hard"].GetInt64();
            };
            YondelServer::GetCurrencyBalance(&balance, nullptr);
            EXPECT_TRUE(cctest::pumpUntil([&balance] { return balance.seen.calls >= 1; }));
        });
        return coins;
    }
    int ServerBombs(const Account& account) {
        int bombs = 0;
        WithSession(account, [&bombs] {
            gametest::RequestRecorder inventory;
            inventory.onCallback = [&bombs](YondelServerOp* op) {
                if (op->result != 1 || !op->reply.HasMember("inventory_items")) return;
                for (const auto& item : op->reply["inventory_items"].GetArray())
                    if (item["product_id"].GetInt() == 100) bombs += item["quantity"].GetInt();
            };
            YondelServer::LoadInventory(&inventory, nullptr);
            EXPECT_TRUE(cctest::pumpUntil([&inventory] { return inventory.seen.calls >= 1; }));
        });
        return bombs;
    }
    // The player's score on a challenge board, as the server holds it; -1 when the board lists no one.
    long long BoardScore(const Account& account, const std::string& board) {
        httplib::Client client("127.0.0.1", port);
        const std::string signature =
            gameserver::Secrets::Signature(options.appName, "economy-test", options.secret);
        const std::string target = "/mobile_controller/get_leader_board?app_name=" + options.appName +
                                   "&device_id=economy-test&signature=" + signature +
                                   "&session_id=" + account.session + "&lb_id=" + board;
        const httplib::Result reply = client.Post(target.c_str(), "", "text/plain");
        rapidjson::Document document;
        document.Parse(reply ? reply->body.c_str() : "null");
        if (!document.IsObject() || !document.HasMember("leaderBoardData") ||
            !document["leaderBoardData"].IsArray() || document["leaderBoardData"].Empty())
            return -1;
        return static_cast<long long>(document["leaderBoardData"][0]["score"].GetDouble());
    }
    void WithSession(const Account& account, const std::function<void()>& read) {
        const std::string session = GameSettings::GetSessionID();
        GameSettings::SetSessionID(account.session);
        read();
        GameSettings::SetSessionID(session);
    }
    // Coins and bombs the player holds, as earlier purchases left them: the bombs are bomb packs bought
    // with coins the server set aside for them, then read back by the player.
    void Grant(int coins, int bombs) {
        CurrencyConfig::CurrencyItemConfig* pack = Pack(CurrencyConfig::BombKey, kBombPack);
        ASSERT_NE(pack, nullptr);
        const int packs = (bombs + pack->quantity - 1) / pack->quantity;
        ASSERT_EQ(packs * pack->quantity, bombs) << "bombs come in whole packs";
        server->SetCoins(static_cast<long long>(a.id), coins + static_cast<long long>(packs) * pack->price);
        for (int bought = 0; bought < packs; ++bought) {
            gametest::RequestRecorder purchased;
            YondelServer::PurchaseProduct(static_cast<unsigned>(pack->productId), 1,
                                          static_cast<unsigned>(pack->price), static_cast<unsigned>(pack->quantity),
                                          "Bomb", &purchased, nullptr);
            ASSERT_TRUE(cctest::pumpUntil([&purchased] { return purchased.seen.calls >= 1; }));
        }
        manager()->setBombCount(0);
        manager()->RefreshBalance();
        manager()->RefreshInventory();
        settle();
    }
    // Calls of that path made for the account: under its session, or, for the video network's
    // confirmation, which goes under none, naming the account as the player rewarded.
    int Received(const std::string& path, const Account& account) {
        const std::string session = "session_id=" + account.session;
        const std::string player = "\"server_id\":\"" + std::to_string(account.id) + "\"";
        int count = 0;
        for (const gameserver::Received& call : server->GetReceived())
            count += call.target.find(path) != std::string::npos &&
                             (call.target.find(session) != std::string::npos ||
                              call.body.find(player) != std::string::npos)
                         ? 1
                         : 0;
        return count;
    }
    void Arm(FaultKind kind, const std::string& path, int calls) {
        gameserver::Fault fault;
        fault.kind = kind;
        fault.path = path;
        server->GetFaults().Add(fault, calls);
    }
    static CurrencyConfig::CurrencyItemConfig* Pack(const char* group, int productId) {
        for (CurrencyConfig::CurrencyItemConfig* record : CurrencyConfig::getItemsOfType(group))
            if (record->productId == productId) return record;
        return nullptr;
    }

    cctest::TempFolder writable;
    cctest::TempFolder serverFolder;
    // The server's clock; the tests that cross a week's end move it.
    long long serverNow = kServerNow;
    std::string savedWritable;
    gameserver::Options options;
    gameserver::ExperimentService experiments;
    std::unique_ptr<gameserver::GameServer> server;
    int port = 0;
    std::unique_ptr<gametest::ScopedEnv> mainUrl;
    std::unique_ptr<gametest::ScopedEnv> dataUrl;
    gametest::ScopedEnv storeAnswersAtOnce{"CC_STORE_DELAY", "0"};
    // Videos load and play to their end within a frame or two (the killed run's child inherits these).
    gametest::ScopedEnv videosComplete{"CC_ADS", "complete"};
    gametest::ScopedEnv videosLoadAtOnce{"CC_ADS_LOAD_SECONDS", "0"};
    gametest::ScopedEnv videosEndAtOnce{"CC_ADS_SECONDS", "0"};
    Account a;
    Account c;
};

// One kind of call: what the player holds before, the call, its path, and the counts it leaves.
struct Kind {
    const char* name;
    int coinsBefore;
    int bombsBefore;
    std::function<void()> make;
    const char* path;
    int coinsAfter;
    int bombsAfter;
    // The player's score on the month's board afterwards.
    long long monthlyScoreAfter = 0;
    // Reward popups shown once the call is answered: in the run that made it, and in a later run that
    // settles it (the video's is shown only to the run that played it).
    int popups = 0;
    int popupsInALaterRun = 0;
    // The call reaches the outbox a frame or two after it is made: after the store's answer or the
    // video's end.
    bool outboxedLater = false;
    // Tries of one send of the call, and the calls an outage past the outbox's last resend loses.
    int triesPerSend = kOneSendsTries;
    int outageCalls = kOutageCalls;
};

enum class Trouble { Outage, KilledBeforeTheAnswer, ServerRestartBeforeTheResend };

struct TroubleCase {
    const char* name;
    Trouble trouble;
};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}
void PrintTo(const TroubleCase& trouble, std::ostream* out) {
    *out << trouble.name;
}

// The milestone of a drawing of the week's challenge, claimed as the timed mode claims it.
void ClaimMilestone(int drawing) {
    const std::string id = "ms_" + std::to_string(drawing) + "_wc_" +
                           std::to_string(gameserver::Challenge::WeekAt(kServerNow).cid);
    const std::string body = "{\"reward_id\":1,\"quantity\":2}";
    EconomyOutbox::GetInstance()->Post(new GrantChallengeMilestoneRewardOp(
        id.c_str(), std::vector<unsigned char>(body.begin(), body.end()), nullptr, nullptr));
}

void ClaimFirstMilestone() {
    ClaimMilestone(1);
}

// The score report of a drawing of the week's challenge, as the timed mode sends it.
void ReportScore(int drawing) {
    const gameserver::Challenge::Week week = gameserver::Challenge::WeekAt(kServerNow);
    const std::string weekly = "wc_" + std::to_string(week.cid);
    const std::string monthly = "mc_" + std::to_string(week.monthCid);
    const std::string timer = weekly + "_gc_" + std::to_string(drawing);
    EconomyOutbox::GetInstance()->Post(new UpdateChallengeLeaderBoardOp(
        weekly.c_str(), monthly.c_str(), gameserver::Challenge::kAllTimeId, static_cast<unsigned>(drawing), 1,
        1, timer.c_str(), 3, false, nullptr, nullptr));
}

// The month's board, to which each drawing's report adds the drawing.
std::string MonthlyBoard() {
    return "mc_" + std::to_string(gameserver::Challenge::WeekAt(kServerNow).monthCid);
}

// A drawing of the week's challenge solved, in the timed mode's order: its coins, its milestone's claim
// and its score report, each through the outbox.
void SolveChallengeDrawing(int drawing) {
    CurrencyManager::GetInstance()->OnChallengeGuessed(30);
    ClaimMilestone(drawing);
    ReportScore(drawing);
}

// A coin video watched to its end: the stand-in network confirms the completion to the server through
// the outbox, the completion id as the call's request id.
void WatchCoinVideo() {
    ASSERT_TRUE(cctest::pumpUntil([] { return AdManager::IsCoinAdAvailable(); }, 240));
    AdManager::PlayCoinRewardAd("coin_shop");
}

// The player is given the share incentive's variant, as the experiments' answer gives it.
void GiveInviteVariant() {
    SetupDefaultExperiments();
    const std::string variants = "{\"" + _experiments[ExperimentManager::NATIVE_SHARE_INCENTIVE] +
                                 "\": {\"variant\": " + std::to_string(kInviteVariant) + "}}";
    rapidjson::Document answer;
    answer.Parse(variants.c_str());
    ExperimentManager::getInstance()->parseRPOXCallResponse(answer);
    InviteManager::GetInstance()->UpdateVariantToRewardMap(kInviteVariant, kInviteCoins);
}

// A friend the player invited installed the game: he is counted as the command queue's
// "friend_installed" line counts him, and his coins are granted as the queue's read asks for them.
void CountInvitedFriend() {
    GiveInviteVariant();
    InviteManager::GetInstance()->OnFriendInstalled(kInvitedFriend, "friend");
    InviteManager::GetInstance()->CheckAndGrantReward();
}

const Kind kKinds[] = {
    {"StreakGrant", 0, 0, [] { CurrencyManager::GetInstance()->GrantStreakChallengeReward(25, 0, "reward"); },
     "mobile_controller/reward", 25, 0},
    // The started streak challenge's bomb milestone holds one bomb.
    {"StreakBombs", 0, 0, [] { CurrencyManager::GetInstance()->GrantStreakChallengeReward(0, 1, "reward"); },
     "mobile_controller/incBombs", 0, 1},
    {"ChallengeCoins", 0, 0, [] { CurrencyManager::GetInstance()->OnChallengeGuessed(30); },
     "mobile_controller/reward", 30, 0},
    {"BombPack", 25, 0,
     [] {
         for (CurrencyConfig::CurrencyItemConfig* record :
              CurrencyConfig::getItemsOfType(CurrencyConfig::BombKey))
             if (record->productId == kBombPack) CurrencyManager::GetInstance()->PurchaseItem(record);
     },
     "mobile_controller/product_purchase", 5, 3},
    {"StorePack", 0, 0,
     [] {
         CurrencyManager::GetInstance()->PurchaseItem(
             CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey).front());
     },
     "mobile_controller/store_purchase", 100, 0, 0, 0, 0, true},
    {"Spend", 25, 0, [] { CurrencyManager::GetInstance()->spendCoins(5, "refresh words", ""); },
     "mobile_controller/spend_coins", 20, 0},
    {"BombUse", 0, 3, [] { CurrencyManager::GetInstance()->ConsumeBomb(1); }, "mobile_controller/consume", 0,
     2},
    {"EventCoins", 0, 0, [] { CurrencyManager::GetInstance()->OnEventChallengeGuessed(3, 0); },
     "mobile_controller/reward", 3, 0},
    {"EventPartBombs", 0, 0, [] { CurrencyManager::GetInstance()->OnEventChallengeGuessed(0, 2); },
     "mobile_controller/incBombs", 0, 2},
    {"MilestoneClaim", 0, 0, [] { ClaimFirstMilestone(); }, "mobile_controller/grant_challenge_reward", 0, 2},
    {"ScoreReport", 0, 0, [] { ReportScore(1); }, "mobile_controller/update_leader_board", 0, 0, 1},
    // Tried once a send: the first send and every resend of the retry schedule are lost, the resend
    // after its last wait, repeated, is answered.
    {"VideoConfirmation", 0, 0, WatchCoinVideo, "adnetwork/reward", 5, 0, 0, 1, 0, true, 1,
     RetrySchedule::kMaxRetries + 1},
    {"InviteGrant", 0, 0, CountInvitedFriend, "mobile_controller/reward", kInviteCoins, 0, 0, 1, 1},
    {"NotificationReward", 0, 0, [] { LocalNotificationManager::rewardNotification(1137, "x", 0); },
     "mobile_controller/reward", 50, 0},
};

const TroubleCase kTroubles[] = {
    {"OutagePastTheLastResend", Trouble::Outage},
    {"KilledBeforeTheAnswer", Trouble::KilledBeforeTheAnswer},
    {"ServerRestartBeforeTheResend", Trouble::ServerRestartBeforeTheResend},
};

class EconomyTroubleTest : public EconomyOutboxTest,
                           public ::testing::WithParamInterface<std::tuple<Kind, TroubleCase>> {};

TEST_P(EconomyTroubleTest, PaidOnceAndTheCountsShownAreTheServers) {
    const Kind& kind = std::get<0>(GetParam());
    const Trouble trouble = std::get<1>(GetParam()).trouble;
    Grant(kind.coinsBefore, kind.bombsBefore);
    switch (trouble) {
        case Trouble::Outage:
            Arm(FaultKind::DropReply, kind.path, kind.outageCalls);
            break;
        case Trouble::KilledBeforeTheAnswer:
            // The server carries the call out; its answer never arrives.
            Arm(FaultKind::CarryOutThenDropReply, kind.path, kind.triesPerSend);
            break;
        case Trouble::ServerRestartBeforeTheResend:
            // The call is lost on its way; the server it goes to again is a new one.
            Arm(FaultKind::DropReply, kind.path, kind.triesPerSend);
            break;
    }
    kind.make();
    ASSERT_TRUE(cctest::pumpUntil([this, &kind] { return Received(kind.path, a) >= 1; }));
    if (trouble == Trouble::KilledBeforeTheAnswer) {
        ASSERT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
        KillAndRelaunch(a);
    }
    if (trouble == Trouble::ServerRestartBeforeTheResend) {
        ASSERT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
        RestartServer();
    }
    settle();
    // A video's popup follows its answer by a second.
    cctest::pumpFrames(kPopupFrames);
    EXPECT_EQ(ServerCoins(a), kind.coinsAfter);
    EXPECT_EQ(ServerBombs(a), kind.bombsAfter);
    EXPECT_EQ(manager()->getCoinCount(), kind.coinsAfter);
    EXPECT_EQ(manager()->getBombCount(), kind.bombsAfter);
    EXPECT_EQ(BoardScore(a, MonthlyBoard()), kind.monthlyScoreAfter);
    EXPECT_EQ(RewardPopupsShown(),
              trouble == Trouble::KilledBeforeTheAnswer ? kind.popupsInALaterRun : kind.popups);
    EXPECT_TRUE(outbox()->Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Calls, EconomyTroubleTest,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kTroubles)),
                         [](const ::testing::TestParamInfo<std::tuple<Kind, TroubleCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// A's call waits through an outage when A logs out; C logs in and plays while it would have gone
// again: nothing of A's goes while C is logged in, nothing lands on C. At A's next login it lands once.
class EconomyLogoutTest : public EconomyOutboxTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(EconomyLogoutTest, ACallLeftWaitingAtLogoutGoesOnlyUnderItsOwnersNextLogin) {
    const Kind& kind = GetParam();
    Arm(FaultKind::DropReply, kind.path, kind.outageCalls);
    kind.make();
    ASSERT_TRUE(cctest::pumpUntil([this, &kind] { return Received(kind.path, a) >= 1; }));
    LogOut();
    LogInAs(c);
    settle();
    const int sentForA = Received(kind.path, a);
    // Longer than the retry schedule's longest wait.
    cctest::pumpFrames(60 * 20);
    EXPECT_EQ(Received(kind.path, a), sentForA);
    EXPECT_EQ(Received(kind.path, c), 0);
    EXPECT_EQ(ServerCoins(c), 0);
    EXPECT_EQ(manager()->getCoinCount(), 0);
    EXPECT_EQ(RewardPopupsShown(), 0);
    ASSERT_EQ(outbox()->Entries().size(), 1u);
    EXPECT_EQ(outbox()->Entries().front().account, a.id);
    server->GetFaults().Clear();
    LogOut();
    LogInAs(a);
    settle();
    EXPECT_EQ(ServerCoins(a), kind.coinsAfter);
    EXPECT_EQ(manager()->getCoinCount(), kind.coinsAfter);
    EXPECT_EQ(ServerCoins(c), 0);
    EXPECT_TRUE(outbox()->Entries().empty());
}

const Kind& KindNamed(const std::string& name) {
    for (const Kind& kind : kKinds)
        if (name == kind.name) return kind;
    ADD_FAILURE() << "no kind " << name;
    return kKinds[0];
}

INSTANTIATE_TEST_SUITE_P(Calls, EconomyLogoutTest,
                         ::testing::Values(KindNamed("StreakGrant"), KindNamed("VideoConfirmation"),
                                           KindNamed("InviteGrant")),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

// A store purchase that completes after its buyer logged out is kept for him: it is credited at his
// next login, once, and never to the account logged in meanwhile.
TEST_F(EconomyOutboxTest, AStorePurchaseAcrossAnotherAccountsLoginIsPaidOnceToItsBuyer) {
    gametest::ScopedEnv slowStore("CC_STORE_DELAY", "1");
    manager()->PurchaseItem(CurrencyConfig::getItemsOfType(CurrencyConfig::CoinsKey).front());
    LogOut();
    LogInAs(c);
    settle();
    EXPECT_EQ(ServerCoins(c), 0);
    EXPECT_EQ(Received("mobile_controller/store_purchase", c), 0);
    LogOut();
    LogInAs(a);
    settle();
    EXPECT_EQ(ServerCoins(a), 100);
    EXPECT_EQ(manager()->getCoinCount(), 100);
    LogOut();
    LogInAs(a);
    settle();
    EXPECT_EQ(ServerCoins(a), 100);
}

// A 5-coin reward's reply is lost and a 20-coin bomb pack is bought while it waits to go again: the title bar
// ends on the server's balance, never on the repeat's stale one.
TEST_F(EconomyOutboxTest, ABombPackBoughtWhileARewardWaitsLeavesTheServersBalance) {
    Grant(30, 0);
    Arm(FaultKind::CarryOutThenDropReply, "mobile_controller/reward", kOneSendsTries);
    manager()->OnChallengeGuessed(5);
    ASSERT_TRUE(cctest::pumpUntil([this] { return Received("mobile_controller/reward", a) >= 1; }));
    ASSERT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
    ASSERT_TRUE(manager()->PurchaseItem(Pack(CurrencyConfig::BombKey, kBombPack)));
    settle();
    EXPECT_EQ(ServerCoins(a), 15);
    EXPECT_EQ(manager()->getCoinCount(), 15);
    EXPECT_EQ(manager()->getBombCount(), 3);
}

// The game's run as a process of its own, killed by the system (SIGKILL) while every kind of call is out
// with its answer lost: the calls are kept on disk only, and the next run on that folder settles them.
constexpr char kChildFolder[] = "CC_ECONOMY_CHILD_FOLDER";
constexpr char kChildSession[] = "CC_ECONOMY_CHILD_SESSION";
constexpr char kChildUser[] = "CC_ECONOMY_CHILD_USER";

class EconomyChild : public BundleUIFixture {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        const char* folder = std::getenv(kChildFolder);
        ASSERT_NE(folder, nullptr);
        static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance())->setWritablePath(folder);
        GameSettings::Shutdown();
        GameSettings::Init();
        SoundManager::SetPlayHook([](SoundTrack) {});
        YondelServer::Init();
        YondelServer::SetAppName("vellorymobile");
        YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
        YondelServer::SetDeviceID("iPhone9,1");
        LazyRequest::Reset();
        CurrencyConfig::init(gameserver::Catalogue::DefaultProducts());
        ReadVideoConfiguration("{" + std::string(kVideoAds) + "}");
    }
};

// Run only as the child of the test below: logs in, makes a call of every kind and plays on until killed.
// The store's purchase and the video's confirmation reach the outbox a frame or two after they are made;
// they are made first and the others once they are kept (the test's server holds the first two until
// all are).
TEST_F(EconomyChild, DISABLED_MakesEveryKindUntilKilled) {
    const char* session = std::getenv(kChildSession);
    const char* user = std::getenv(kChildUser);
    ASSERT_TRUE(session != nullptr && user != nullptr);
    GameSettings::SetSessionID(session);
    GameSettings::SetMobileUserID(std::strtoull(user, nullptr, 10));
    CurrencyManager* currency = CurrencyManager::GetInstance();
    currency->RefreshBalance();
    currency->RefreshInventory();
    CommandManager* queue = CommandManager::GetInstance();
    queue->RefreshQueue(static_cast<const void*>(nullptr));
    AdManager::InitRewardAdProvider();
    ASSERT_TRUE(cctest::pumpUntil([currency, queue] {
        return !currency->HasCallsOut() && queue->IsLoadedOnce() && AdManager::IsCoinAdAvailable();
    }));
    std::vector<const Kind*> others;
    size_t later = 0;
    for (const Kind& kind : kKinds) {
        if (kind.outboxedLater) {
            kind.make();
            ++later;
        } else {
            others.push_back(&kind);
        }
    }
    ASSERT_TRUE(
        cctest::pumpUntil([later] { return EconomyOutbox::GetInstance()->Entries().size() == later; }));
    for (const Kind* kind : others) kind->make();
    // Another friend counted while the inviter's grant is out: his grant waits for its answer.
    InviteManager::GetInstance()->OnFriendInstalled(kInvitedFriend + 1, "friend2");
    InviteManager::GetInstance()->CheckAndGrantReward();
    cctest::pumpFrames(60 * 600);
}

pid_t StartEconomyChild(const std::map<std::string, std::string>& settings) {
    std::vector<std::string> env;
    for (const auto& [name, value] : settings) env.push_back(name + "=" + value);
    return cctest::StartChildTest("EconomyChild.DISABLED_MakesEveryKindUntilKilled", env);
}

// Every kind of call at once in a run that the system kills after the server carried each out, every
// answer lost, and a friend counted while the invite grant was out: the next run on the same folder sends
// each again and the server pays each once, the friend is granted; the counts shown are the server's,
// each grant is announced once and nothing is left waiting. One run serves all the kinds (a process's
// launch is the cost); the counts before and the sum of every kind's change are what the table above says.
TEST_F(EconomyOutboxTest, EveryKindOfCallOfARunKilledBeforeItsAnswerIsPaidOnceAfterTheRestart) {
    int coins = 50;
    int bombs = 3;
    Grant(coins, bombs);
    // The game sends one call at a time. The calls that reach the outbox late go first, and the server
    // holds them until the run has put every call on disk: no answer is lost before the last call is
    // made, however loaded the machine (a call made after one went unanswered would wait behind it).
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    for (const Kind& kind : kKinds) {
        coins += kind.coinsAfter - kind.coinsBefore;
        bombs += kind.bombsAfter - kind.bombsBefore;
        gameserver::Fault fault{FaultKind::CarryOutThenDropReply};
        if (kind.outboxedLater) {
            fault = {FaultKind::HoldThenDropReply, 0,
                     [released] { released.wait_for(std::chrono::minutes(5)); }};
        }
        fault.path = kind.path;
        server->GetFaults().Add(fault, 1000);
    }
    const pid_t child = StartEconomyChild(
        {{kChildFolder, writable.path()}, {kChildSession, a.session}, {kChildUser, std::to_string(a.id)}});
    ASSERT_GT(child, 0);
    bool allMade = false;
    // Each carried out once: the server holds the sum of them all.
    const bool carriedOut = cctest::pumpUntil(
        [&] {
            if (!allMade && outbox()->Entries().size() == std::size(kKinds)) {
                allMade = true;
                release.set_value();
            }
            return ServerCoins(a) == coins && ServerBombs(a) == bombs && BoardScore(a, MonthlyBoard()) == 1;
        },
        60 * 120);
    if (!allMade) release.set_value();
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(carriedOut) << "server holds " << ServerCoins(a) << " coins, " << ServerBombs(a) << " bombs";
    ASSERT_EQ(outbox()->Entries().size(), std::size(kKinds)) << "every call is kept on disk only";

    server->GetFaults().Clear();
    server->ClearReceived();
    KillAndRelaunch(a);
    // The login's experiments: the friend counted while the grant was out is granted once it is answered.
    GiveInviteVariant();
    settle();
    cctest::pumpFrames(kPopupFrames);
    coins += kInviteCoins;
    int popups = 1;
    for (const Kind& kind : kKinds) {
        EXPECT_GE(Received(kind.path, a), 1) << kind.name << " not resent";
        popups += kind.popupsInALaterRun;
    }
    EXPECT_EQ(ServerCoins(a), coins);
    EXPECT_EQ(ServerBombs(a), bombs);
    EXPECT_EQ(manager()->getCoinCount(), coins);
    EXPECT_EQ(manager()->getBombCount(), bombs);
    EXPECT_EQ(BoardScore(a, MonthlyBoard()), 1);
    EXPECT_EQ(RewardPopupsShown(), popups);
    EXPECT_TRUE(outbox()->Entries().empty());
    EXPECT_TRUE(GameSettings::GetPendingInviteGrant().empty());
}

// The week's second drawing, a milestone's, is solved a second before the week ends, in an outage that
// lasts past the end and past the outbox's last resend: its coins, claim and report land in the next week.
// The server honours the challenge shown: 2 bombs, the old board one drawing up, the old week's coins;
// the new week's allowance stays whole, and nothing is paid twice.
TEST_F(EconomyOutboxTest, AMilestoneDrawingSolvedAsTheWeekEndsCountsForItsWeekOnce) {
    const gameserver::Challenge::Week old = gameserver::Challenge::WeekAt(kServerNow);
    const std::string board = "wc_" + std::to_string(old.cid);
    SolveChallengeDrawing(1);
    settle();
    ASSERT_EQ(ServerBombs(a), 2);
    ASSERT_EQ(BoardScore(a, board), 1);

    serverNow = old.end - 1;
    for (const char* path : {"mobile_controller/reward", "mobile_controller/grant_challenge_reward",
                             "mobile_controller/update_leader_board"})
        Arm(FaultKind::DropReply, path, kOutageCalls);
    SolveChallengeDrawing(2);
    ASSERT_TRUE(cctest::pumpUntil([this] { return Received("mobile_controller/reward", a) >= 1; }));
    serverNow = old.end + 1;
    settle();
    EXPECT_EQ(ServerBombs(a), 4);
    EXPECT_EQ(manager()->getBombCount(), 4);
    EXPECT_EQ(BoardScore(a, board), 2);
    EXPECT_EQ(BoardScore(a, MonthlyBoard()), 2);
    EXPECT_EQ(ServerCoins(a), 60);
    EXPECT_TRUE(outbox()->Entries().empty());

    // The new week's two drawings pay their coins in full.
    manager()->OnChallengeGuessed(30);
    manager()->OnChallengeGuessed(30);
    settle();
    EXPECT_EQ(ServerCoins(a), 120);
    EXPECT_EQ(manager()->getCoinCount(), 120);
}

}  // namespace
