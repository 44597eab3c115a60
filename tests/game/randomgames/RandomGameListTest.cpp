// The local player's list of random games and their records: what the list holds after games arrive,
// leave and are read from the login reply, and what the server is asked for.
#include <gtest/gtest.h>
#include <httplib.h>
#undef DELETE

#include <string>
#include <vector>

#include "EventManager.h"
#include "game/model/GameData.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "RecordsServerFixture.h"
#include "ServerBlob.h"
#include "UserManager.h"
#include "VGameData.h"
#include "VGameListState.h"
#include "VGameRefreshEndEvent.h"
#include "VirusGameManager.h"
#include "engine/network/NetworkTestSupport.h"

namespace {

using gametest::CountOf;

// Player A is driven through VirusGameManager against the fixture's server, while B's part is
// played by direct server calls. Most tests hand the manager a login reply with LoadLogin, act on
// it, and then compare Listed, GetVGameData and what the server holds or was asked for.
class RandomGameListTest : public gametest::RecordsServerTest {
protected:
    // The manager is a singleton, so a list left by another test would still be in it. The two ids
    // are turned into text once because keys and JSON records are built by joining strings.
    void SetUp() override {
        RecordsServerTest::SetUp();
        VirusGameManager::GetInstance()->Reset();
        a = std::to_string(userA);
        b = std::to_string(userB);
    }
    // Outstanding requests must finish before the singletons are reset, or a late reply would land
    // in a manager that was already emptied. The base fixture goes last, since AwaitIdle and the
    // managers still use what it set up.
    void TearDown() override {
        EXPECT_TRUE(AwaitIdle());
        VirusGameManager::GetInstance()->Reset();
        UserManager::GetInstance()->Reset();
        RecordsServerTest::TearDown();
    }
    VirusGameManager* viral() const { return VirusGameManager::GetInstance(); }

    // A random game record of B's drawn for A: A's turn unless told otherwise.
    std::string Record(long long creation, int streak = 0, bool localTurn = true) const {
        // The order of the players carries the turn: B is entry 1 and A entry 2, so CurrentPlayer
        // 2 means A is to play. Record(90, 0, false) therefore gives a game that waits for B. No
        // test here stores a blob under the drawing_x keys.
        return "{\"GameType\":1,\"CreationTime\":" + std::to_string(creation) +
               ",\"CurrentStreak\":" + std::to_string(streak) +
               ",\"CurrentPlayer\":" + (localTurn ? "2" : "1") + ",\"Players\":[{\"UserID\":" + b +
               ",\"DrawingKey\":\"" + b + ":drawing_x\"},{\"UserID\":" + a + ",\"DrawingKey\":\"" + a +
               ":drawing_x\"}]}";
    }
    // The login reply with a list and records.
    void LoadLogin(const std::string& list, const std::string& games, const std::string& revision = "0") {
        // The arguments are pasted in as raw JSON: list must be a whole array, games the inside of
        // an object ("key":{...} pairs joined by commas, or nothing), and revision any JSON value.
        // That lets a test pass a quoted "7" or 1e300 as the revision.
        rapidjson::Document document;
        document.Parse(("{\"vgamelist\":{\"revision\":" + revision + ",\"value\":" + list + "},\"vgames\":{" +
                        games + "}}")
                           .c_str());
        // A failed ASSERT returns from this helper only; the calling test goes on with nothing
        // loaded.
        ASSERT_TRUE(document.IsObject());
        // The list is read before the records. ARecordNestedTenThousandDeepIsNotTaken reads them
        // in the opposite order.
        viral()->LoadVGameList(userA, &document);
        viral()->LoadVGameData(document);
    }
    // Ids come in the manager's own order, so comparing with a one-element vector checks the count
    // and the key together.
    std::vector<std::string> Listed() const {
        std::vector<std::string> ids;
        for (const auto& entry : viral()->GetActiveGames()) ids.push_back(entry.id);
        return ids;
    }
    // The id before the colon is the game's creator, so these are B's games from A's point of
    // view. EraseVGame treats them differently from a key that starts with A's id.
    std::string Key(const char* name) const { return b + ":game_" + name; }
    // A's random-game list as the server holds it.
    std::string ServerList() {
        // This reads past the game's own network code, with a separate client and B's session, so
        // the result does not depend on A's managers or on A being logged in. The colon in the key
        // must be escaped for the query. An unanswered request gives an empty string.
        httplib::Client client("127.0.0.1", port);
        const auto reply = client.Get(
            ("/mobile_controller/blob/read?app_name=vellorymobile&sku=paid&v=1&key=" +
             httplib::detail::encode_query_param(a + ":vgamelist") + "&bucket=virus&session_id=" + sessionB)
                .c_str());
        return reply ? reply->body : "";
    }
    // The extra text goes in before the closing brace, so it must start with a comma, as
    // ",\"MarkedForDelete\":true" does. The opponent is fixed to B; a test that needs another
    // opponent writes its entry by hand.
    std::string Entry(const char* name, long long creation, const char* extra = "") const {
        return "{\"ID\":\"" + Key(name) + "\",\"OpponentID\":" + b +
               ",\"CreationTime\":" + std::to_string(creation) + extra + "}";
    }

    std::string a;
    std::string b;
};

TEST_F(RandomGameListTest, AGameFromAnOpponentOfANormalGameIsRefused) {
    // The normal game's record is on the server, as game creation stores it before listing the game:
    // a listed game the server holds no record of leaves the list.
    GameData normal;
    normal.GetUser(1).UserID = userA;
    normal.GetUser(2).UserID = userB;
    normal.SetCreationTime(static_cast<unsigned>(kServerNow));
    // An empty answer from CreateBlob means that the blob was stored.
    ASSERT_EQ(CreateBlob(sessionA, a + ":game_n", normal.ToJson()), "");
    ASSERT_EQ(
        CreateBlob(sessionA, a + ":gamelist", "[{\"ID\":\"" + a + ":game_n\",\"OpponentID\":" + b + "}]"),
        "");
    // The normal game has to be known to the game's managers before the random one is offered,
    // because the refusal depends on it.
    LoadLoginBundleA();
    ASSERT_TRUE(AwaitIdle());
    // The random list is loaded, though empty, so that the false below comes from the normal game.
    // Adding to a list that is not loaded yet also returns false.
    LoadLogin("[]", "");
    EXPECT_FALSE(viral()->AddVGameToVGameList(Key("r1"), userB));
    EXPECT_TRUE(Listed().empty());
}

TEST_F(RandomGameListTest, ANewerGameFromTheSameOpponentReplacesTheListedOneAndAnOlderOneIsNotListed) {
    // All three records come with the login, though only "old" is listed, so the creation times
    // can be compared at once without a fetch.
    LoadLogin("[" + Entry("old", 100) + "]", "\"" + Key("old") + "\":" + Record(100) + ",\"" + Key("new") +
                                                 "\":" + Record(200) + ",\"" + Key("older") +
                                                 "\":" + Record(50));
    // 200 is later than 100, so "new" takes the place of "old" instead of standing beside it. Then
    // "older", with 50, loses against 200 and the list stays as it is.
    EXPECT_TRUE(viral()->AddVGameToVGameList(Key("new"), userB));
    EXPECT_EQ(Listed(), std::vector<std::string>{Key("new")});
    EXPECT_FALSE(viral()->AddVGameToVGameList(Key("older"), userB));
    EXPECT_EQ(Listed(), std::vector<std::string>{Key("new")});
}

TEST_F(RandomGameListTest, AGameWithoutASenderLoadsItsRecordButIsNotListed) {
    LoadLogin("[]", "");
    // An opponent id of 0 stands for a missing sender. The login held no record for this key and
    // nothing is awaited, so the object found below must have been made by this very call.
    EXPECT_FALSE(viral()->AddVGameToVGameList(Key("r1"), 0));
    EXPECT_TRUE(Listed().empty());
    EXPECT_NE(viral()->GetVGameData(Key("r1")), nullptr);
}

TEST_F(RandomGameListTest, AGameArrivingBeforeTheListIsLoadedIsListedOnceItIs) {
    // Nothing has been loaded yet, so false here means "not listed now" and not "refused". The
    // manager has to remember the game, because the list that arrives afterwards is empty and does
    // not name it.
    EXPECT_FALSE(viral()->AddVGameToVGameList(Key("early"), userB));
    EXPECT_TRUE(Listed().empty());
    LoadLogin("[]", "");
    EXPECT_EQ(Listed(), std::vector<std::string>{Key("early")});
}

TEST_F(RandomGameListTest, AMarkedGameIsLeftOutOfTheYourTurnGamesOnlyWhenAsked) {
    // "m" is A's turn and marked; "t" is unmarked but waits for B. Unfiltered, only "m" counts,
    // giving 1; with marked games left out, nothing remains. If turns were not checked, "t" would
    // make the counts 2 and 1.
    LoadLogin("[" + Entry("m", 100, ",\"MarkedForDelete\":true") + "," + Entry("t", 90) + "]",
              "\"" + Key("m") + "\":" + Record(100) + ",\"" + Key("t") + "\":" + Record(90, 0, false));
    EXPECT_EQ(viral()->GetYourTurnGames(false).size(), 1u);
    EXPECT_TRUE(viral()->GetYourTurnGames(true).empty());
}

TEST_F(RandomGameListTest, OfTwoGamesWithEqualStreaksTheEarlierEntryIsTheLongest) {
    // The second game needs another opponent, so that the two entries are not rivals for one
    // opponent's place.
    const std::string c = std::to_string(userB + 100);
    LoadLogin("[" + Entry("first", 100) + ",{\"ID\":\"" + Key("second") + "\",\"OpponentID\":" + c + "}]",
              "\"" + Key("first") + "\":" + Record(100, 3) + ",\"" + Key("second") + "\":" + Record(100, 3));
    // Both streaks are 3, so only the position in the list decides. A search that replaced its
    // best on an equal value would return "second".
    VGameData* longest = viral()->GetYourTurnGameDataWithMaxStreakLength();
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(longest->GetGameKey(), Key("first"));
    EXPECT_EQ(viral()->GetMaxStreakLength(), 3u);
}

// The login reply's revision of the list: a lower one leaves the list; 0, missing or malformed ones
// update the entries and keep the revision.
struct RevisionCase {
    const char* name;
    // Raw JSON text, pasted unquoted into the reply, so a case can hold a number, a string or a
    // value out of range.
    const char* revision;
    unsigned long long expectedRevision;
    // 1 when the second list is ignored, 2 when its entry joins the one already held.
    size_t expectedEntries;
};

class RandomGameListRevisionTest : public RandomGameListTest,
                                   public ::testing::WithParamInterface<RevisionCase> {};

TEST_P(RandomGameListRevisionTest, TheLoginReplysRevisionDecidesWhetherTheListIsTaken) {
    for (const char* name : {"one", "two"}) {
        // The login replies below carry lists without records, so the records must be on the
        // server; otherwise the entries could be dropped because their blobs are missing, whatever
        // the revision.
        ASSERT_EQ(RawCall(sessionB, "blob/create", "key=" + Key(name) + "&bucket=virus&permission=everyone",
                          Record(100)),
                  "");
    }
    LoadLogin("[" + Entry("one", 100) + "]", "", "5");
    // The held revision is 5. A reply with 4 is older: "two" is not taken and one entry stays. A
    // reply with 6 is taken and moves the revision to 6. "one" is missing from this second list
    // yet still counts, so a taken list is merged into the held entries and does not replace them.
    LoadLogin("[" + Entry("two", 100) + "]", "", GetParam().revision);
    EXPECT_EQ(viral()->GetLocalVGameList()->GetRevision(), GetParam().expectedRevision);
    EXPECT_EQ(Listed().size(), GetParam().expectedEntries);
}

// "Text" is a JSON string, and -1 and 1e300 do not fit an unsigned 64-bit number. Like 0, they
// give no usable revision, so the held 5 stays while the entries are still merged.
INSTANTIATE_TEST_SUITE_P(Revisions, RandomGameListRevisionTest,
                         ::testing::Values(RevisionCase{"Lower", "4", 5, 1},
                                           RevisionCase{"Higher", "6", 6, 2}, RevisionCase{"Zero", "0", 5, 2},
                                           RevisionCase{"Text", "\"7\"", 5, 2},
                                           RevisionCase{"Negative", "-1", 5, 2},
                                           RevisionCase{"Huge", "1e300", 5, 2}),
                         [](const ::testing::TestParamInfo<RevisionCase>& info) { return info.param.name; });

TEST_F(RandomGameListTest, ErasingAGameTheLocalPlayerReceivedTellsItsCreator) {
    LoadLogin("[" + Entry("r", 100) + "]", "\"" + Key("r") + "\":" + Record(100));
    server->ClearReceived();
    // The result tells whose game it was: false for B's key here, true in the next test, where A
    // is the creator.
    EXPECT_FALSE(viral()->EraseVGame(Key("r")));
    ASSERT_TRUE(AwaitIdle());
    // The match relies on GameID following Type directly in the stored command.
    EXPECT_EQ(CountOf(ServerHolds(b + ":commandqueue").data,
                      "\"Type\":\"erase_game\",\"GameID\":\"" + Key("r") + "\""),
              1);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(viral()->GetVGameData(Key("r")), nullptr);
}

TEST_F(RandomGameListTest, ErasingAGameTheLocalPlayerCreatedDestroysItsBlobsAndSendsNoCommand) {
    const std::string key = a + ":game_own";
    // The record names no drawing or guess key, so the guess blob stored below can be tied to the
    // game only by the shared name "own".
    const std::string record = "{\"GameType\":1,\"Players\":[{\"UserID\":" + a + "},{\"UserID\":" + b + "}]}";
    ASSERT_EQ(RawCall(sessionA, "blob/create", "key=" + key + "&bucket=virus&permission=everyone", record),
              "");
    ASSERT_EQ(
        RawCall(sessionA, "blob/create", "key=" + a + ":guess_own&bucket=virus&permission=everyone", "g"),
        "");
    // In the login reply the revision is a member of the record itself. Cutting the record's last
    // character, its closing brace, makes room to append it.
    LoadLogin("[{\"ID\":\"" + key + "\",\"OpponentID\":" + b + "}]",
              "\"" + key + "\":" + record.substr(0, record.size() - 1) + ",\"revision\":1}");
    server->ClearReceived();
    EXPECT_TRUE(viral()->EraseVGame(key));
    ASSERT_TRUE(AwaitIdle());
    int destroyed = 0;
    // The expected two destroy requests match the two blobs A stored above, the game's record and
    // the guess.
    for (const auto& request : server->GetReceived()) destroyed += CountOf(request.target, "blob/destroy");
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(CountOf(ServerHolds(b + ":commandqueue").data, "erase_game"), 0);
}

// A main screen that drops the game it is told about while the event is handed out.
class DroppingScreen {
public:
    // The event manager keeps a pointer to this object, so the registration must end with the
    // object's life; the destructor takes it back.
    explicit DroppingScreen(std::string key) : _key(std::move(key)) {
        EventManager::GetInstance()->RegisterForEvent(this, &DroppingScreen::OnRefreshed);
    }
    ~DroppingScreen() { EventManager::GetInstance()->UnRegisterForEvent(this, &DroppingScreen::OnRefreshed); }
    // The erase runs inside the event's dispatch, so the code that raised the event gets control
    // back after its game is gone. The counter is raised first, and the test waits on it.
    void OnRefreshed(VGameRefreshEndEvent*) {
        ++refreshed;
        VirusGameManager::GetInstance()->EraseVGame(_key);
    }
    int refreshed = 0;

private:
    std::string _key;
};

TEST_F(RandomGameListTest, AHandlerOfTheArrivalThatRemovesTheGameDoesNotCrash) {
    const std::string key = Key("arrive");
    ASSERT_EQ(
        RawCall(sessionB, "blob/create", "key=" + key + "&bucket=virus&permission=everyone", Record(100)),
        "");
    // The blob is only a carrier for the JSON: it is filled by hand and given to the user manager,
    // so B is a known user before his game arrives.
    ServerBlob bundle(userA, "%s", "gamelist");
    bundle.SetData("{\"users\":{\"" + b + "\":{\"ID\":" + b + ",\"UserName\":\"bob\"}}}");
    UserManager::GetInstance()->LoadUserDataFromLoginResponse(&bundle);
    GameData::GetLinks().userData = [](uint64_t id) { return UserManager::GetInstance()->GetUserData(id); };
    // The entry comes without its record, so the manager has to fetch it, and that arrival is what
    // raises the event.
    LoadLogin("[" + Entry("arrive", 50) + "]", "");
    // The screen must be registered before any frame is pumped, or the arrival could pass unheard.
    DroppingScreen screen(key);
    ASSERT_TRUE(cctest::pumpUntil([&screen] { return screen.refreshed > 0; }));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(viral()->GetVGameData(key), nullptr);
    EXPECT_TRUE(Listed().empty());
}

TEST_F(RandomGameListTest, AHostileListIsReadInFullButLoadsABoundedNumberOfRecords) {
    // Each entry has its own opponent, 1000000 + i, so none can be dropped for sharing an opponent
    // with another.
    std::string list = "[";
    for (int i = 0; i < 10000; ++i) {
        if (i > 0) list += ",";
        list += "{\"ID\":\"" + b + ":game_h" + std::to_string(i) +
                "\",\"OpponentID\":" + std::to_string(1000000 + i) + "}";
    }
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit id can hold. The entry is the
    // 10001st and follows the others, so a reader that stopped at some number would miss it.
    list += ",{\"ID\":\"" + b + ":game_big\",\"OpponentID\":18446744073709551616}]";
    server->ClearReceived();
    LoadLogin(list, "");
    // If at most 200 records are asked for and found missing, at least 10001 - 200 = 9801 entries
    // remain.
    ASSERT_TRUE(AwaitIdle());
    // Records whose blobs are gone leave the list; every other entry stays.
    EXPECT_GE(Listed().size(), 10001u - 200u);
    int loads = 0;
    for (const auto& request : server->GetReceived()) loads += CountOf(request.target, "blob/car");
    // 200 records and 200 opponents make 400 loads; the other 20 leave room for unrelated
    // requests.
    EXPECT_LE(loads, 2 * 200 + 20) << "records and their opponents are loaded for a bounded part of the list";
}

// A login reply whose random game nests 10,000 deep in its members is read without harm: the deep
// members are skipped, and the game is not offered.
TEST_F(RandomGameListTest, ARecordNestedTenThousandDeepIsNotTaken) {
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    rapidjson::Document document;
    // RapidJSON's default parser recurses once per level, so 10,000 levels could use up the stack
    // before the manager sees anything. The iterative flag avoids that, which is why this test
    // does not go through LoadLogin.
    document.Parse<rapidjson::kParseIterativeFlag>(
        ("{\"vgamelist\":{\"revision\":0,\"value\":[" + Entry("deep", 100) + "]},\"vgames\":{\"" + Key("deep") +
         "\":{\"GameType\":1,\"CurrentPlayer\":2,\"Players\":" + deep + ",\"WordChoice\":" + deep + "}}}")
            .c_str());
    ASSERT_TRUE(document.IsObject());
    viral()->LoadVGameData(document);
    viral()->LoadVGameList(userA, &document);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_TRUE(viral()->GetYourTurnGames(false).empty());
}

}  // namespace

namespace {

TEST_F(RandomGameListTest, ADrawingThatArrivesAfterAnotherGameWasStartedIsIgnored) {
    for (const char* name : {"k1", "k2"}) {
        // Both drawings exist on the server, so the read for "k1" can succeed and its reply really
        // comes in too late.
        const std::string drawing = b + ":drawing_" + name;
        ASSERT_EQ(RawCall(sessionB, "blob/create", "key=" + drawing + "&bucket=virus&permission=everyone",
                          std::string("track-") + name),
                  "");
    }
    // The drawing key carries the game's name, so the two games ask for different blobs.
    const auto record = [this](const char* name) {
        return "{\"GameType\":1,\"CreationTime\":100,\"CurrentPlayer\":2,\"Players\":[{\"UserID\":" + b +
               ",\"DrawingKey\":\"" + b + ":drawing_" + name + "\"},{\"UserID\":" + a + "}]}";
    };
    ASSERT_EQ(RawCall(sessionB, "blob/create", "key=" + Key("k1") + "&bucket=virus&permission=everyone",
                      record("k1")),
              "");
    // "k2" is not in the list and has only its record from the login; StartVGame finds it by key.
    LoadLogin("[" + Entry("k1", 100) + "]",
              "\"" + Key("k1") + "\":" + record("k1") + ",\"" + Key("k2") + "\":" + record("k2"));
    ASSERT_TRUE(AwaitIdle());
    // Nothing is awaited between these three calls, so the first game's drawing reply is handled
    // only after the second game was started.
    viral()->StartVGame(Key("k1"));
    viral()->EndActiveVGame(false);
    viral()->StartVGame(Key("k2"));
    ASSERT_TRUE(AwaitIdle());
    ASSERT_NE(viral()->GetActiveVGameData(), nullptr);
    EXPECT_EQ(viral()->GetActiveVGameData()->GetGameKey(), Key("k2"));
    // The late reply must neither fill the ended game nor take the active place from "k2".
    EXPECT_FALSE(viral()->GetVGameData(Key("k1"))->GetOtherUser()->drawingBlob);
    ASSERT_TRUE(viral()->GetVGameData(Key("k2"))->GetOtherUser()->drawingBlob);
}

TEST_F(RandomGameListTest, AFailedDrawingReadLeavesNoActiveGameAndANewTapStartsAfresh) {
    // The record names a drawing that is not stored yet, so the first start fails at the drawing
    // read.
    const std::string record =
        "{\"GameType\":1,\"CreationTime\":100,\"CurrentPlayer\":2,\"Players\":[{\"UserID\":" + b +
        ",\"DrawingKey\":\"" + b + ":drawing_gone\"},{\"UserID\":" + a + "}]}";
    ASSERT_EQ(
        RawCall(sessionB, "blob/create", "key=" + Key("gone") + "&bucket=virus&permission=everyone", record),
        "");
    LoadLogin("[" + Entry("gone", 100) + "]", "\"" + Key("gone") + "\":" + record);
    ASSERT_TRUE(AwaitIdle());
    viral()->StartVGame(Key("gone"));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(viral()->GetActiveVGameData(), nullptr) << "the boards must not take the unstarted game";
    // With the drawing stored under the same key, the second start can succeed only if it reads
    // again and the earlier failure left nothing behind.
    ASSERT_EQ(
        RawCall(sessionB, "blob/create", "key=" + b + ":drawing_gone&bucket=virus&permission=everyone", "t"),
        "");
    viral()->StartVGame(Key("gone"));
    ASSERT_TRUE(AwaitIdle());
    ASSERT_NE(viral()->GetActiveVGameData(), nullptr);
    EXPECT_TRUE(viral()->GetActiveVGameData()->GetOtherUser()->drawingBlob);
}

// A random game erased as every session ends: the list's store is cut off with the session, and the
// re-login's bundle still lists the game. The game's re-login (its event, its reading of the bundle)
// keeps the game removed, and the cut store goes on.
TEST_F(RandomGameListTest, AGameErasedAsTheSessionEndsStaysGoneAfterTheRelogin) {
    ASSERT_EQ(CreateBlob(sessionA, a + ":gamelist", "[]"), "");
    ASSERT_EQ(RawCall(sessionB, "blob/create", "key=" + Key("r") + "&bucket=virus&permission=everyone",
                      Record(100)),
              "");
    // The list is stored under A's session because it is A's; %3A is the escaped colon of the key.
    ASSERT_EQ(RawCall(sessionA, "blob/create", "key=" + a + "%3Avgamelist&bucket=virus",
                      "[" + Entry("r", 100) + "]"),
              "");
    LoadLoginBundleA();
    ASSERT_TRUE(AwaitIdle());
    // These checks prove that the game was there before the erase, so that its absence at the end
    // means something.
    ASSERT_EQ(Listed(), std::vector<std::string>{Key("r")});
    ASSERT_NE(viral()->GetVGameData(Key("r")), nullptr);

    // The sessions end before the erase, so what the erase sends meets an ended session.
    server->EndAllSessions();
    EXPECT_FALSE(viral()->EraseVGame(Key("r"))) << "B's game: B is told";
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(relogins, 1);
    // B's session ended as well, and ServerList reads with it.
    ReloginB();
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(viral()->GetVGameData(Key("r")), nullptr);
    EXPECT_EQ(CountOf(ServerList(), Key("r")), 0) << ServerList();
}

}  // namespace
