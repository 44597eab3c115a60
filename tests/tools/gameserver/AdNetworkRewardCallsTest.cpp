// The video networks' reward callback on the loopback server: a completed video credits the amounts the
// configuration names, once per completion id (also after a restart), at most 20 a player a day, and
// only for a known player, placement and well-formed id, with the networks' key.
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <string>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

constexpr char kAdNetworkKey[] = "Vd8KqT3mZr6WpL2sXn9B";

class AdNetworkRewardCallsTest : public GameServerFixture {
protected:
    void Configure(gameserver::Options& options) override {
        options.notificationsJson =
            R"({"unity_ads_config": {"unity_ads_enabled": true, "unity_ads_coin_reward": 5, "unity_ads_bomb_reward": 2}})";
    }
    void SetUp() override {
        GameServerFixture::SetUp();
        player = CreateAccount("v%40x.test");
    }
    static std::string Body(const std::string& network, const std::string& placement,
                            const std::string& serverId, const std::string& completionId) {
        return R"({"network":")" + network + R"(","placement":")" + placement + R"(","server_id":")" +
               serverId + R"(","completion_id":")" + completionId + R"("})";
    }
    rapidjson::Document Callback(const std::string& body, const std::string& key = kAdNetworkKey,
                                 const std::string& requestId = "") {
        const httplib::Headers headers = {{"Authorization", "Bearer " + key}};
        const std::string target =
            requestId.empty() ? "/adnetwork/reward" : "/adnetwork/reward?request_id=" + requestId;
        return Parse(client->Post(target.c_str(), headers, body, "application/json"));
    }
    rapidjson::Document Reward(const std::string& placement, const std::string& completionId) {
        return Callback(Body("unity", placement, std::to_string(player.userId), completionId));
    }
    std::string Path(const std::string& path) const {
        return "/mobile_controller/" + path + Signed() + "session_id=" + player.session;
    }
    long long Coins() { return GetJson(Path("currency_balance"))["gc_mqhr_hard"].GetInt64(); }
    long long Bombs() {
        long long bombs = 0;
        const rapidjson::Document inventory = GetJson(Path("inventory"));
        for (const rapidjson::Value& item : inventory["inventory_items"].GetArray())
            if (item["product_id"].GetInt64() == 100) bombs += item["quantity"].GetInt64();
        return bombs;
    }

    Login player;
};

// Coins and bombs as configured, the word video confirmed with nothing to credit; the same completion
// sent again (after a restart too) answers the same and credits nothing more.
TEST_F(AdNetworkRewardCallsTest, ACompletionCreditsTheConfiguredAmountsOnceEvenAfterARestart) {
    rapidjson::Document coins = Reward("coin", "c-1");
    ASSERT_TRUE(Succeeded(coins)) << ErrorOf(coins);
    EXPECT_EQ(coins["coins"].GetInt64(), 5);
    EXPECT_TRUE(Succeeded(Reward("bomb", "c-2")));
    EXPECT_TRUE(Succeeded(Reward("word", "c-3")));
    EXPECT_EQ(Coins(), 5);
    EXPECT_EQ(Bombs(), 2);
    EXPECT_TRUE(Succeeded(Reward("coin", "c-1")));
    server->Stop();
    gameserver::Options options = server->GetOptions();
    server = std::make_unique<gameserver::GameServer>(options);
    port = server->Start();
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    EXPECT_TRUE(Succeeded(Reward("coin", "c-1")));
    EXPECT_EQ(Coins(), 5);
    EXPECT_EQ(ErrorOf(Reward("bomb", "c-1")), "invalid_params") << "one id, another placement";
}

// A reply lost after the credit: the network sends the call again under its request id and gets the
// first reply; the coins are there once.
TEST_F(AdNetworkRewardCallsTest, ACallCarriedOutWhoseReplyWasLostCreditsOnce) {
    server->GetFaults().Add({gameserver::FaultKind::CarryOutThenDropReply});
    const std::string body = Body("unity", "coin", std::to_string(player.userId), "lost-1");
    EXPECT_FALSE(Succeeded(Callback(body, kAdNetworkKey, "req-1")));
    EXPECT_TRUE(Succeeded(Callback(body, kAdNetworkKey, "req-1")));
    EXPECT_EQ(Coins(), 5);
}

TEST_F(AdNetworkRewardCallsTest, APlayerIsCreditedAtMostTwentyVideosADay) {
    for (int video = 1; video <= 20; ++video)
        ASSERT_TRUE(Succeeded(Reward("coin", "day-" + std::to_string(video)))) << video;
    EXPECT_EQ(ErrorOf(Reward("coin", "day-21")), "limit");
    EXPECT_EQ(Coins(), 100);
}

// The day's count is the server's own: the player's blob calls on the bucket and key it was once kept
// under find nothing to destroy, and what they store there counts for nothing.
TEST_F(AdNetworkRewardCallsTest, ThePlayersBlobCallsCannotLiftTheDayCount) {
    for (int video = 1; video <= 20; ++video)
        ASSERT_TRUE(Succeeded(Reward("coin", "day-" + std::to_string(video)))) << video;
    const std::string dayKey = std::to_string(player.userId) + "%3A" + std::to_string(1234567890LL / 86400);
    const std::string blob = Plain() + "key=" + dayKey + "&bucket=ad_video_days&session_id=" + player.session;
    EXPECT_NE(ErrorOf(GetJson("/mobile_controller/blob/destroy" + blob + "&revision=20")), "");
    EXPECT_NE(ErrorOf(PostJson("/mobile_controller/blob/cas" + blob + "&revision=20", "")), "");
    PostJson("/mobile_controller/blob/store" + blob, "");
    EXPECT_EQ(ErrorOf(Reward("coin", "day-21")), "limit");
    EXPECT_EQ(Coins(), 100);
}

// A file of a server that kept the day's count among the blobs: the count moves to the server's own
// facts at the next start, still counts, and is gone from the blobs.
TEST_F(AdNetworkRewardCallsTest, ADayCountAnOlderServerKeptAsABlobStillCounts) {
    server->Stop();
    const std::string dayKey = std::to_string(player.userId) + ":" + std::to_string(1234567890LL / 86400);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &db), SQLITE_OK);
    const std::string insert =
        "INSERT INTO blobs(bucket, key, owner, permission, revision, data) VALUES(CAST('ad_video_days' AS BLOB), "
        "CAST('" + dayKey + "' AS BLOB), " + std::to_string(player.userId) + ", CAST('private' AS BLOB), 20, X'')";
    EXPECT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    Restart();
    EXPECT_EQ(ErrorOf(Reward("coin", "after-the-move")), "limit");
    EXPECT_EQ(Coins(), 0);
    const auto read = client->Get(("/mobile_controller/blob/read" + Plain() + "key=" + std::to_string(player.userId) +
                                   "%3A" + std::to_string(1234567890LL / 86400) +
                                   "&bucket=ad_video_days&session_id=" + player.session)
                                      .c_str());
    ASSERT_TRUE(read);
    EXPECT_NE(read->get_header_value("error_code"), "");
}

struct RefusedCallback {
    const char* name;
    const char* network;
    const char* placement;
    // "player": the player's id.
    const char* serverId;
    const char* completionId;
    const char* key;
    const char* error;
};

class RefusedCallbackTest : public AdNetworkRewardCallsTest,
                            public ::testing::WithParamInterface<RefusedCallback> {};

TEST_P(RefusedCallbackTest, IsRefusedAndCreditsNothing) {
    const RefusedCallback& c = GetParam();
    const std::string serverId =
        std::string(c.serverId) == "player" ? std::to_string(player.userId) : c.serverId;
    const rapidjson::Document reply = Callback(Body(c.network, c.placement, serverId, c.completionId), c.key);
    EXPECT_EQ(ErrorOf(reply), c.error);
    EXPECT_EQ(Coins(), 0);
}

const std::string kLongCompletionId(65, 'a');

INSTANTIATE_TEST_SUITE_P(
    Callbacks, RefusedCallbackTest,
    ::testing::Values(
        RefusedCallback{"UnknownPlayer", "unity", "coin", "999999", "u-1", kAdNetworkKey, "invalid_params"},
        RefusedCallback{"PlayerAsWords", "unity", "coin", "one", "u-2", kAdNetworkKey, "invalid_params"},
        RefusedCallback{"UnknownPlacement", "unity", "gold", "player", "u-3", kAdNetworkKey,
                        "invalid_params"},
        RefusedCallback{"OtherNetworksWordName", "unity", "Word", "player", "u-4", kAdNetworkKey,
                        "invalid_params"},
        RefusedCallback{"UnknownNetwork", "other", "coin", "player", "u-5", kAdNetworkKey, "invalid_params"},
        RefusedCallback{"EmptyId", "unity", "coin", "player", "", kAdNetworkKey, "invalid_params"},
        RefusedCallback{"IdWithASlash", "unity", "coin", "player", "a/b", kAdNetworkKey, "invalid_params"},
        RefusedCallback{"IdOf65", "unity", "coin", "player", kLongCompletionId.c_str(), kAdNetworkKey,
                        "invalid_params"},
        RefusedCallback{"WrongKey", "unity", "coin", "player", "u-6", "not-the-key", "permission"}),
    [](const ::testing::TestParamInfo<RefusedCallback>& info) { return std::string(info.param.name); });

// The configuration's amounts when they are hostile: nothing is credited, the video still confirmed.
class HostileAmountsTest : public AdNetworkRewardCallsTest {
protected:
    void Configure(gameserver::Options& options) override {
        options.notificationsJson =
            R"({"unity_ads_config": {"unity_ads_coin_reward": -1, "unity_ads_bomb_reward": "3"}})";
    }
};

TEST_F(HostileAmountsTest, NegativeOrTextAmountsCreditNothing) {
    EXPECT_TRUE(Succeeded(Reward("coin", "h-1")));
    EXPECT_TRUE(Succeeded(Reward("bomb", "h-2")));
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Bombs(), 0);
}

}  // namespace
