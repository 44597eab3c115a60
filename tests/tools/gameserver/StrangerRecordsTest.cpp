// A hostile account, made like any player's, against another player's records: it cannot change,
// hide or destroy them, its queue lines speak only for itself and within its share, its pushes never
// push a friend's out, and its oversized records never make the other player's login bundle too large.
#include <zlib.h>

#include <string>
#include <vector>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

constexpr size_t kBundleInflateLimit = 2 * 1024 * 1024;

class StrangerRecordsTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        victim = CreateAccount("v%40x.test");
        opponent = CreateAccount("a%40x.test");
        stranger = CreateAccount("s%40x.test");
        queue = Key(victim, "commandqueue");
        ASSERT_EQ(ErrorOf(Blob("create", queue, victim.session, "\n", "&permission=everyone")), "");
    }
    static std::string Key(const Login& owner, const std::string& name) {
        return std::to_string(owner.userId) + "%3A" + name;
    }
    static std::string Id(const Login& who) { return std::to_string(who.userId); }
    // A game record as the game writes it, naming its two players.
    static std::string Game(const Login& first, const Login& second, const std::string& comment = "") {
        return R"({"Players":[{"UserID":)" + Id(first) + R"(,"LastDrawComment":")" + comment +
               R"("},{"UserID":)" + Id(second) + R"(}],"CurrentPlayer":1})";
    }
    std::string AddGame(const Login& from, const std::string& gameKey) const {
        return R"({"Type":"add_game","GameID":")" + gameKey + R"(","GameType":0,"SourceUserID":)" + Id(from) +
               R"(,"IsFromRandomQueue":false})" + "\n";
    }
    // The blob's bytes and revision as any player reads them; "" and "0" when there is none.
    std::pair<std::string, std::string> Read(const std::string& key) {
        const auto reply = client->Get(("/mobile_controller/blob/read" + Plain() + "key=" + key +
                                        "&bucket=&session_id=" + victim.session)
                                           .c_str());
        if (!reply || !reply->get_header_value("error_code").empty()) return {"", "0"};
        return {reply->body, reply->get_header_value("blob-revision")};
    }
    std::string Destroy(const std::string& key, const Login& who, const std::string& revision) {
        return ErrorOf(GetJson("/mobile_controller/blob/destroy" + Plain() + "key=" + key +
                               "&bucket=&session_id=" + who.session + "&revision=" + revision));
    }
    std::string Append(const Login& who, const std::string& text) {
        return ErrorOf(Blob("append", queue, who.session, text));
    }
    // The owner runs his queue and clears it, as his game does.
    void Clear() {
        ASSERT_EQ(ErrorOf(Blob("cas", queue, victim.session, "\n", "&revision=" + Read(queue).second)), "");
    }
    // The victim's login bundle, inflated as the game does it (into at most 2 MiB); empty when it does not.
    rapidjson::Document Bundle() {
        rapidjson::Document bundle;
        const auto reply =
            client->Get(("/mobile_controller/blob/init_app" + Plain() + "key=" + Key(victim, "gamelist") +
                         "&bucket=&session_id=" + victim.session + "&revision=0")
                            .c_str());
        std::string inflated(kBundleInflateLimit, '\0');
        uLongf length = inflated.size();
        if (!reply || uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length,
                                 reinterpret_cast<const Bytef*>(reply->body.data()),
                                 static_cast<uLong>(reply->body.size())) != Z_OK)
            return bundle;
        inflated.resize(length);
        bundle.Parse(inflated.c_str());
        return bundle;
    }

    Login victim;
    Login opponent;
    Login stranger;
    std::string queue;
};

TEST_F(StrangerRecordsTest, AStrangerNeitherWritesNorDestroysAnotherPlayersRecords) {
    const std::string game = Key(victim, "game_g1");
    const std::string gameKey = Id(victim) + ":game_g1";
    const std::vector<std::pair<std::string, std::string>> records = {
        {Key(victim, "gamelist"), R"([{"ID":")" + gameKey + R"(","OpponentID":)" + Id(opponent) + "}]"},
        {Key(victim, "user"), R"({"UserName":"vic"})"},
        {Key(victim, "incfeature"), "[]"},
        {Key(victim, "guess_g1"), "guess"},
        {game, Game(victim, opponent)}};
    for (const auto& [key, data] : records)
        ASSERT_EQ(ErrorOf(Blob("create", key, victim.session, data, "&permission=everyone")), "") << key;
    for (const auto& [key, data] : records) {
        const std::string revision = "&revision=" + Read(key).second;
        EXPECT_EQ(ErrorOf(Blob("append", key, stranger.session, "x\n")), "permission") << key;
        EXPECT_EQ(ErrorOf(Blob("store", key, stranger.session, "[]")), "permission") << key;
        EXPECT_EQ(ErrorOf(Blob("cas", key, stranger.session, "[]", revision)), "permission") << key;
        EXPECT_EQ(Destroy(key, stranger, Read(key).second), "permission") << key;
        EXPECT_EQ(Read(key).first, data) << key << " kept as its owner stored it";
    }
    // The opponent the game names writes it, as his turns do; the stranger still may not.
    EXPECT_EQ(ErrorOf(Blob("cas", game, opponent.session, Game(victim, opponent, "hi"), "&revision=1")), "");
    EXPECT_EQ(ErrorOf(Blob("store", game, stranger.session, Game(stranger, victim))), "permission");
    const rapidjson::Document bundle = Bundle();
    ASSERT_TRUE(bundle.IsObject());
    ASSERT_TRUE(bundle["games"].HasMember(gameKey.c_str())) << "the victim's next launch lists the game";
    EXPECT_STREQ(bundle["games"][gameKey.c_str()]["Players"][0]["LastDrawComment"].GetString(), "hi");
}

TEST_F(StrangerRecordsTest, OnlyTheOwnerStoresOrDestroysHisQueue) {
    const std::string line = AddGame(opponent, Id(opponent) + ":game_a1");
    ASSERT_EQ(Append(opponent, line), "");
    const std::string revision = Read(queue).second;
    EXPECT_EQ(ErrorOf(Blob("store", queue, stranger.session, "\n")), "permission");
    EXPECT_EQ(ErrorOf(Blob("cas", queue, stranger.session, "\n", "&revision=" + revision)), "permission");
    EXPECT_EQ(Destroy(queue, stranger, revision), "permission");
    EXPECT_EQ(Read(queue).first, "\n" + line) << "the victim still gets his opponent's game";
    Clear();
    EXPECT_EQ(Read(queue).first, "\n");
}

// A line names the player it comes from ("SourceUserID", "friend_id", "Reward"): the queue's owner
// acts on it in that player's name, so only that player may send it.
TEST_F(StrangerRecordsTest, ALineNamingAnotherSenderIsRefused) {
    const std::string s = Id(stranger);
    const std::string a = Id(opponent);
    const struct {
        std::string line;
        const char* error;
    } cases[] = {
        {R"({"Type":"erase_game","GameID":"x","SourceUserID":)" + a + "}\n", "permission"},
        {R"({"Type":"add_game","GameID":"x","SourceUserID":)" + s + R"(,"SourceUserID":)" + a + "}\n",
         "permission"},
        {R"({"Type":"erase_game","GameID":"x","SourceUserID":")" + s + "\"}\n", "permission"},
        {R"({"Type":"friend_installed","friend_id":)" + a + R"(,"Reward":)" + a + "}\n", "permission"},
        {R"({"Type":"friend_installed","friend_id":)" + s + R"(,"Reward":)" + a + "}\n", "permission"},
        {R"({"Type":"recently_joined_friend","friend_id":)" + a + "}\n", "permission"},
        {R"({"Type":"erase_game","GameID":"x","SourceUserID":)" + s + "}\n", ""},
        {"not a command\n", ""},
    };
    for (const auto& [line, error] : cases) EXPECT_EQ(Append(stranger, line), error) << line;
    // A sender who makes the missing queue is held to the same.
    const std::string other = Key(opponent, "commandqueue");
    EXPECT_EQ(ErrorOf(Blob("create", other, stranger.session, "\n" + cases[0].line)), "permission");
    EXPECT_EQ(ErrorOf(Blob("create", other, stranger.session, "\n" + cases[6].line)), "");
}

TEST_F(StrangerRecordsTest, ALineWithoutItsEndNeverRunsIntoTheNextSendersLine) {
    const std::string line = AddGame(opponent, Id(opponent) + ":game_a1");
    EXPECT_EQ(Append(stranger, R"({"Type":"erase_game","GameID":")"), "invalid_params");
    ASSERT_EQ(Append(opponent, line), "");
    EXPECT_EQ(Read(queue).first, "\n" + line);
    // A queue stored before lines were whole, ending in an unfinished line: the next line starts anew.
    server->PutBlob(Id(victim) + ":commandqueue", victim.userId, "\n{\"Type\":", 9);
    ASSERT_EQ(Append(opponent, line), "");
    EXPECT_EQ(Read(queue).first, "\n{\"Type\":\n" + line);
}

TEST_F(StrangerRecordsTest, AStrangerFillingTheQueueAfterEveryClearLeavesRoomForAFriend) {
    const std::string line = AddGame(opponent, Id(opponent) + ":game_a1");
    const std::string flood = R"({"Type":"update_game","GameID":")" + std::string(1000, 'z') +
                              R"(","SourceUserID":)" + Id(stranger) + "}\n";
    for (int round = 0; round < 5; ++round) {
        int taken = 0;
        while (Append(stranger, flood).empty()) ++taken;
        EXPECT_GT(taken, 0) << "round " << round << ": the stranger's share is whole again after a clear";
        ASSERT_EQ(Append(opponent, line), "") << "round " << round;
        const std::string stored = Read(queue).first;
        EXPECT_EQ(stored.substr(stored.size() - line.size()), line) << "round " << round;
        Clear();
    }
}

// The stand-in device fetches what reached it; a friend's push noted before a stranger's burst is
// still there when it does.
TEST_F(StrangerRecordsTest, AStrangersBurstOfPushesKeepsAFriendsPush) {
    const auto path = [](const Login& who, const std::string& call, const std::string& query) {
        return "/mobile_controller/" + call + Signed() + "session_id=" + who.session + "&" + query;
    };
    ASSERT_EQ(ErrorOf(GetJson(path(victim, "store_apns_token", "token=device-v"))), "");
    const auto push = [&](const Login& from, const std::string& alert) {
        return ErrorOf(PostJson(path(from, "ios_push_notification", "mobile_user_id=" + Id(victim)),
                                R"({"alert":")" + alert + R"(","badge":1,"name":"turn_event"})"));
    };
    ASSERT_EQ(push(opponent, "Your turn with a"), "");
    for (int i = 0; i < 200; ++i) ASSERT_EQ(push(stranger, "spam " + std::to_string(i)), "");
    int friendPushes = 0;
    long long after = 0;
    for (bool more = true; more;) {
        const rapidjson::Document reply =
            GetJson(path(victim, "device_pushes", "token=device-v&after=" + std::to_string(after)));
        ASSERT_TRUE(reply.IsObject() && reply["pushes"].IsArray());
        more = !reply["pushes"].Empty();
        for (const auto& pushed : reply["pushes"].GetArray()) {
            friendPushes += std::string(pushed["alert"].GetString()) == "Your turn with a" ? 1 : 0;
            after = pushed["id"].GetInt64();
        }
    }
    EXPECT_EQ(friendPushes, 1);
}

// A stranger's game with the victim, and the stranger's own user record, each with 3 MiB of text: the
// victim's bundle still inflates, holds his other games, and names the two records it left out.
TEST_F(StrangerRecordsTest, AnOversizedRecordIsLeftOutOfTheLoginBundleByName) {
    const std::string big = std::string(3 * 1024 * 1024, 'w');
    const std::string strangers = Key(stranger, "game_s1");
    ASSERT_EQ(ErrorOf(Blob("create", strangers, stranger.session, Game(stranger, victim, big))), "");
    ASSERT_EQ(
        ErrorOf(Blob("create", Key(stranger, "user"), stranger.session, R"({"UserName":")" + big + "\"}")),
        "");
    std::string list = "[";
    for (const char* name : {"game_g1", "game_g2"}) {
        ASSERT_EQ(ErrorOf(Blob("create", Key(victim, name), victim.session, Game(victim, opponent))), "");
        list += R"({"ID":")" + Id(victim) + ":" + name + R"(","OpponentID":)" + Id(opponent) + "},";
    }
    list += R"({"ID":")" + Id(stranger) + R"(:game_s1","OpponentID":)" + Id(stranger) + "}]";
    ASSERT_EQ(ErrorOf(Blob("create", Key(victim, "gamelist"), victim.session, list)), "");
    ASSERT_EQ(ErrorOf(Blob("create", Key(victim, "user"), victim.session, R"({"UserName":"vic"})")), "");

    const rapidjson::Document bundle = Bundle();
    ASSERT_TRUE(bundle.IsObject()) << "the bundle inflates within the game's 2 MiB";
    EXPECT_TRUE(bundle["games"].HasMember((Id(victim) + ":game_g1").c_str()));
    EXPECT_TRUE(bundle["games"].HasMember((Id(victim) + ":game_g2").c_str()));
    EXPECT_FALSE(bundle["games"].HasMember((Id(stranger) + ":game_s1").c_str()));
    EXPECT_STREQ(bundle["users"][Id(victim).c_str()]["UserName"].GetString(), "vic");
    ASSERT_TRUE(bundle.HasMember("left_out"));
    EXPECT_STREQ(bundle["left_out"]["games"][0].GetString(), (Id(stranger) + ":game_s1").c_str());
    EXPECT_STREQ(bundle["left_out"]["users"][0].GetString(), Id(stranger).c_str());
}

}  // namespace
