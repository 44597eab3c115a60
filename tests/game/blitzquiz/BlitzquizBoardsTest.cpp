// The timed mode's configuration, leaderboards, hints, milestones and ad rule: what the screens are given,
// for documents and replies as the server sends them and as a hostile one might.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "BlitzquizConfigUpdateEvent.h"
#include "BlitzquizFixture.h"
#include "ChallengePlayerCount.h"
#include "ConfigManager.h"
#include "DownloadedFile.h"
#include "EventManager.h"
#include "LeaderBoardLoadedEvent.h"
#include "UserManager.h"
#include "base/JsonReader.h"
#include "game/model/UserData.h"

namespace gametest {
namespace {

// The parsed values live in the returned document, so it can outlast the text it was read from. A
// syntax error does not throw: the document is simply left without the expected object, which is
// why the entry test asserts IsObject before it goes on.
rapidjson::Document Parsed(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    return document;
}

// The reward is pasted in unquoted, so a caller chooses its JSON type: 3 gives a number, while
// "\"3\"" gives a string.
std::string DrawingJson(int number, const std::string& reward) {
    return "{\"key\":\"" + BlitzquizFixture::DrawingKey(number) +
           "\",\"user_id\":900001,\"reward\":" + reward + ",\"username\":\"artist\"}";
}

// A challenge entry with cids 42, 41, 7 and the drawings given.
std::string EntryJson(const std::string& drawings, const std::string& milestones = "[]") {
    // The drawings and milestones are inserted as raw JSON and must each be a complete array.
    return "{\"starttime\":1,\"endtime\":0,\"cids\":{\"current_cid\":42,\"previous_cid\":41,\"month_cid\":7},"
           "\"timed_challenge\":1,\"drawings\":" +
           drawings + ",\"milestones\":" + milestones + "}";
}

// Each drawing has a reward of 1 and the keys repeat after ten: entry 10 uses key 10, entry 11
// uses key 1 again, and entry 10000 uses key 10. A count of 0 gives the empty array.
std::string Drawings(int count) {
    std::string list = "[";
    for (int n = 1; n <= count; ++n) list += (n > 1 ? "," : "") + DrawingJson((n - 1) % 10 + 1, "1");
    return list + "]";
}

// Collects the board and player count events of a running fixture in the order they arrive, so
// that tests can compare whole sequences. Tests derived from it may also run code of their own
// inside the board event through onLoaded.
class BlitzquizBoardsTest : public BlitzquizFixture {
protected:
    // The fixture is set up first and torn down last, so the handlers are registered only while it
    // stands. Events fired during its own set-up are not recorded.
    void SetUp() override {
        BlitzquizFixture::SetUp();
        EventManager::GetInstance()->RegisterForEvent(this, &BlitzquizBoardsTest::OnBoardLoaded);
        EventManager::GetInstance()->RegisterForEvent(this, &BlitzquizBoardsTest::OnPlayerCount);
    }
    void TearDown() override {
        EventManager::GetInstance()->UnRegisterForEvent(this, &BlitzquizBoardsTest::OnBoardLoaded);
        EventManager::GetInstance()->UnRegisterForEvent(this, &BlitzquizBoardsTest::OnPlayerCount);
        BlitzquizFixture::TearDown();
    }
    void OnBoardLoaded(LeaderBoardLoadedEvent* event) {
        // The id is noted before the hook runs, because the hook may clear the boards or log out;
        // the record of the event is then already complete.
        loaded.push_back(event->boardId);
        if (onLoaded) onLoaded();
    }
    void OnPlayerCount(ChallengePlayerCount* event) { counts.push_back(event->count); }
    // The challenge of cids 42, 41 and 7 in place of the server's, with drawing n shown.
    void UseChallenge42(int shown, const std::string& milestones = "[]") {
        // The logout has to come first: a document that arrives while a challenge is held renews
        // the settings but keeps that challenge, so cid 42 would not be taken up.
        Manager()->OnLogOut();
        const rapidjson::Document section = Parsed("{\"configs\":{\"all_time_cid\":\"at_9\"},\"data\":[" +
                                                   EntryJson(Drawings(10), milestones) + "]}");
        Manager()->ParseConfigJson(section);
        ASSERT_TRUE(AwaitIdle());
        // The drawing shown is the one after those guessed, so shown = 5 stores 4 guesses. The
        // metric must be in place before the mode is loaded, since the drawing number is checked
        // right after. A failed ASSERT in this helper leaves only the helper, not the test that
        // called it.
        UserManager::GetInstance()->GetLocalUserData()->SetBlitzquizMetric(42, "drawingsGuessed", shown - 1);
        Manager()->SetAndLoadBlitzquizMode();
        ASSERT_TRUE(AwaitIdle());
        ASSERT_EQ(Manager()->GetCurrentDrawingNumber(), shown);
    }

    std::vector<std::string> loaded;
    std::vector<int> counts;
    // Empty unless a test sets it; the handler checks for that before calling.
    std::function<void()> onLoaded;
};

TEST_F(BlitzquizBoardsTest, BoardIdsFollowTheChallengeAndTheDrawingShown) {
    UseChallenge42(5);
    EXPECT_EQ(Manager()->GetCurrentChallengeLeaderboardId(), "wc_42");
    EXPECT_EQ(Manager()->GetPreviousChallengeLeaderboardId(), "wc_41");
    EXPECT_EQ(Manager()->GetMonthlyChallengeLeaderboardId(), "mc_7");
    EXPECT_EQ(Manager()->GetAllTimeChallengeLeaderboardId(), "at_9");
    // The timer board's id is built from the weekly id and the drawing shown, so it changes with
    // every drawing, while the other four depend only on the configuration.
    EXPECT_EQ(Manager()->GetCurrentTimerChallengeLeaderboardId(), "wc_42_gc_5");
}

// With rows cached, the second ask is answered from the cache; a score report empties it.
TEST_F(BlitzquizBoardsTest, AskingTwiceForTheWeekSendsOneRequest) {
    StartRun();
    Solve(3);
    ASSERT_TRUE(AwaitIdle());
    // Requests and events from the run itself are dropped here, so the counts below belong to the
    // two asks alone.
    server->ClearReceived();
    loaded.clear();
    Manager()->LeaderboardOptionSelected(BlitzquizManager::ThisWeek, true);
    ASSERT_TRUE(AwaitIdle());
    Manager()->LeaderboardOptionSelected(BlitzquizManager::ThisWeek, true);
    // One request but two events: a screen is told the board is loaded even when the rows come
    // from the cache. No wait follows the second ask, so its event must not depend on another
    // reply.
    EXPECT_EQ(Received("get_leader_board"), 1);
    const std::string week = Manager()->GetCurrentChallengeLeaderboardId();
    EXPECT_EQ(loaded, (std::vector<std::string>{week, week}));
    EXPECT_FALSE(SpinnerShown());
    const std::vector<LeaderBoardData>* rows = Manager()->GetLeaderBoardData(week);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->size(), 1u);
    // The run solved above comes back as a single row: one drawing guessed, with a time of 3.
    EXPECT_EQ(rows->front().score, 1);
    EXPECT_EQ(rows->front().time, 3);
}

TEST_F(BlitzquizBoardsTest, APlayerCountOfOneFiresNoEvent) {
    StartRun();
    Solve(3);
    ASSERT_TRUE(AwaitIdle());
    // The call returns 0 straight away. The wait after it gives a reply the chance to arrive;
    // without it, an empty list of counts would prove little.
    EXPECT_EQ(Manager()->GetChallengePlayerCount(), 0);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_TRUE(counts.empty());
}

struct ClearCase {
    const char* name;
    // A plain function pointer, so the lambdas in the case list must not capture anything; the
    // manager is handed to them instead.
    void (*inHandler)(BlitzquizManager*);
};

class ClearInHandlerTest : public BlitzquizBoardsTest, public ::testing::WithParamInterface<ClearCase> {};

// A screen that drops the boards or logs out while told a board is loaded.
TEST_P(ClearInHandlerTest, HandlersMayClearTheBoardsInsideTheirEvent) {
    StartRun();
    Solve(3);
    ASSERT_TRUE(AwaitIdle());
    // From here on each board event runs the case's action while the manager is still in the
    // middle of announcing the board. The manager must therefore not go on using rows it held
    // before the event was fired.
    onLoaded = [] { GetParam().inHandler(Manager()); };
    Manager()->LeaderboardOptionSelected(BlitzquizManager::ThisWeek, false);
    ASSERT_TRUE(AwaitIdle());
    // The second ask checks that the manager still works after its boards were dropped under it,
    // and the hook runs again if another event comes.
    Manager()->LeaderboardOptionSelected(BlitzquizManager::ThisWeek, false);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Manager()->GetLeaderBoardData(Manager()->GetCurrentChallengeLeaderboardId()), nullptr);
    // At least one event is required, since otherwise the null rows above could just mean that no
    // board was ever loaded. The number is left open because a logout may change what the second
    // ask brings.
    EXPECT_GE(loaded.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, ClearInHandlerTest,
    ::testing::Values(ClearCase{"ClearAll", [](BlitzquizManager* m) { m->ClearAllLeaderboardData(); }},
                      ClearCase{"LogOut", [](BlitzquizManager* m) { m->OnLogOut(); }}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return info.param.name; });

// A turn while a challenge can be played tells the main screen the timed mode's configuration changed (a
// turn may lift its entry restriction); without a challenge a turn tells nothing.
TEST_F(BlitzquizBoardsTest, ATurnDuringAChallengeUpdatesTheChallenge) {
    // The listener lives on the stack and is registered by address, so it has to be unregistered
    // before the test returns.
    struct Listener {
        int updates = 0;
        void On(BlitzquizConfigUpdateEvent*) { ++updates; }
    } listener;
    EventManager::GetInstance()->RegisterForEvent(&listener, &Listener::On);
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    const unsigned turns = user->GetTurnCounter();
    user->IncrementTurnCounter();
    // The logout takes the challenge away between the two turns. Only the first turn may be heard,
    // which gives the single update expected below, yet both are counted in the record: turns + 2.
    Manager()->OnLogOut();
    user->IncrementTurnCounter();
    EventManager::GetInstance()->UnRegisterForEvent(&listener, &Listener::On);
    EXPECT_EQ(listener.updates, 1);
    EXPECT_NE(user->ToJson().find("\"TurnCounter\":" + std::to_string(turns + 2)), std::string::npos);
}

// A record's entry of the current challenge starts at zero, announces the challenge once and drops the
// entries and nudges of older challenges.
TEST_F(BlitzquizBoardsTest, ANewChallengeStartsAtZeroAndPrunesTheOldOnes) {
    const int cid = Manager()->GetCurrentChallengeId();
    // The test uses cid - 2 as an older challenge, so the current id must be above 2 for that to
    // be a positive id.
    ASSERT_GT(cid, 2);
    int started = 0;
    BlitzquizManager::GetLinks().sendChallengeStartedNotification =
        [&started](const std::vector<uint64_t>&, const std::vector<uint64_t>&) { ++started; };
    UserData user;
    // The older challenge is planted with a metric and a nudge, the current one with a nudge only.
    // Creating the current entry must remove the first two and keep the third.
    user.SetBlitzquizMetric(cid - 2, "rank", 2);
    user.NudgedForChallenge(cid - 2, "99");
    user.NudgedForChallenge(cid, "98");
    const UserData::MetricMap metrics = user.GetOrCreateBlitzquizData(cid);
    EXPECT_EQ(metrics.size(), 5u);
    EXPECT_EQ(metrics.at("bombsEarned"), 0);
    EXPECT_FALSE(user.HasBlitzquizId(cid - 2));
    EXPECT_EQ(started, 1);
    // The entry now exists, so this call only finds it and the counter must stay at 1.
    user.GetOrCreateBlitzquizData(cid);
    EXPECT_EQ(started, 1) << "only a new challenge is announced";
    EXPECT_EQ(user.ToJson().find("\"99\""), std::string::npos) << "nudges of other challenges are gone";
    EXPECT_NE(user.ToJson().find("\"98\""), std::string::npos);
    // Reading a metric of a challenge the record does not hold gives back the caller's default,
    // here -4, rather than zero.
    EXPECT_EQ(user.GetBlitzquizMetric(cid + 2, "rank", -4), -4);
}

TEST_F(BlitzquizBoardsTest, TheNextMilestoneIsCountedFromTheDrawingShown) {
    UseChallenge42(6,
                   "[{\"reward_id\":1,\"drawing_comp\":5,\"quantity\":2},"
                   "{\"reward_id\":1,\"drawing_comp\":10,\"quantity\":2},"
                   "{\"reward_id\":1,\"drawing_comp\":20,\"quantity\":2}]");
    // Drawing 6 is shown, so the milestone at 5 is passed and the next is at 10: 10 - 6 = 4.
    // Counting from the 5 drawings already guessed would give 5.
    EXPECT_EQ(Manager()->GuessesPendingForNextMilestone(), 4);
}

// A second document without a logout between: the challenge stays, the settings follow the newer one.
TEST_F(BlitzquizBoardsTest, ASecondDocumentKeepsTheChallengeAndRenewsTheSettings) {
    const int cid = Manager()->GetCurrentChallengeId();
    // This document carries cid 42 and three drawings, but the challenge already held wins over
    // them. Its settings are taken: autoClose 0 is read as -1, per_session 2 becomes two remaining
    // opens, and the fractional wc_enable leaves the mode enabled.
    Manager()->ParseConfigJson(
        Parsed("{\"configs\":{\"entry_config\":{\"enabled\":1,\"active_games\":3,\"inital_free_guesses\":5},"
               "\"news_tray\":{\"enabled\":1,\"autoClose\":0,\"per_session\":2},\"wc_enable\":1.5},"
               "\"ads\":[{\"every\":5,\"range\":[1,10],\"type\":1}],\"data\":[" +
               EntryJson(Drawings(3)) + "]}"));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Manager()->GetCurrentChallengeId(), cid);
    EXPECT_TRUE(Manager()->IsModeEnabled());
    ASSERT_EQ(Manager()->GetWeeklyAds().size(), 1u);
    EXPECT_EQ(Manager()->GetWeeklyAds().front().every, 5);
    EXPECT_EQ(Manager()->GetChallengeNewsTray().autoClose, -1);
    EXPECT_EQ(Manager()->GetChallengeNewsTray().remainingOpens, 2);
    EXPECT_TRUE(Manager()->GetChallengeEntryRestriction().enabled);
    // With the configs empty, the entry restriction is switched off, but its active_games value of
    // 3 from the document before remains. Code must therefore look at enabled before it trusts the
    // other fields.
    Manager()->ParseConfigJson(Parsed("{\"configs\":{}}"));
    EXPECT_FALSE(Manager()->GetChallengeEntryRestriction().enabled);
    EXPECT_EQ(Manager()->GetChallengeEntryRestriction().active_games, 3);
    EXPECT_EQ(Manager()->GetNextChallengeStartTime(), 0);
}

TEST_F(BlitzquizBoardsTest, AHintOfAnAccentedWordShowsWholeCharacters) {
    // Half of the word's characters are to be revealed: CAFÉ has four characters, though five
    // bytes in UTF-8, so two are shown and two appear as underscores. Each is followed by a space,
    // which makes four spaces.
    Manager()->ParseConfigJson(Parsed("{\"configs\":{\"hint_reveal\":50}}"));
    Manager()->SetGuessingWord("CAFÉ");
    ASSERT_TRUE(Manager()->CanSendHintLN());
    const std::string hint = Manager()->GenerateHint();
    int hidden = 0;
    int shown = 0;
    for (const std::string& piece :
         {std::string("C "), std::string("A "), std::string("F "), std::string("É ")})
        shown += hint.find(piece) != std::string::npos;
    for (char c : hint) hidden += c == '_';
    EXPECT_EQ(shown, 2) << hint;
    EXPECT_EQ(hidden, 2) << hint;
    EXPECT_EQ(std::count(hint.begin(), hint.end(), ' '), 4) << hint;
    // The accent's bytes stay together: shown whole or hidden whole.
    EXPECT_EQ(hint.find('\xC3') != std::string::npos, hint.find("É ") != std::string::npos) << hint;
}

// A configuration section nested far deeper than any document: refused whole by the reader, and the
// challenge stays as it was.
TEST_F(BlitzquizBoardsTest, ASectionNestedTenThousandDeepIsRefused) {
    const int cid = Manager()->GetCurrentChallengeId();
    const std::string deep =
        "{\"weeklychallenge\":{\"configs\":" + std::string(10000, '[') + std::string(10000, ']') + "}}";
    // The stream is a temporary, so it is flushed and closed at the end of this statement; the
    // file is complete before the configuration manager reads it.
    std::ofstream(DownloadedFile::GetDownloadsPath() + "post_login.json") << deep;
    ConfigManager::GetInstance()->ParsePostLoginJson();
    EXPECT_TRUE(Manager()->IsChallengeAvailable());
    EXPECT_EQ(Manager()->GetCurrentChallengeId(), cid);
}

TEST_F(BlitzquizBoardsTest, TenThousandNudgedIdsAreNotedOnce) {
    std::vector<uint64_t> ids;
    // The ids start at 1 and are all different, so the first call has to pass on every one of
    // them.
    for (uint64_t id = 1; id <= 10000; ++id) ids.push_back(id);
    std::vector<uint64_t> pushed;
    BlitzquizManager::GetLinks().sendChallengeNotificationToAll = [&pushed](const std::vector<uint64_t>& to) {
        pushed = to;
    };
    Manager()->NudgeAll(ids);
    EXPECT_EQ(pushed.size(), 10000u);
    Manager()->NudgeAll(ids);
    // The list is only assigned inside the link, so it can be empty here only if the second call
    // still reached the link, with no ids left to notify.
    EXPECT_TRUE(pushed.empty());
}

// --- Without the server: the document's entries, replies and rules as the manager reads them ---

struct EntryCase {
    const char* name;
    std::string drawings;
    bool accepted;
};

class ChallengeEntryTest : public ::testing::TestWithParam<EntryCase> {};

// A malformed reward rejects the whole entry, so drawing numbers never shift.
TEST_P(ChallengeEntryTest, AnEntryIsTakenWholeOrNotAtAll) {
    const rapidjson::Document entry = Parsed(EntryJson(GetParam().drawings));
    ASSERT_TRUE(entry.IsObject());
    // A rejected entry comes back as a null pointer, and an accepted one is owned by the caller.
    const std::unique_ptr<BlitzquizConstants> challenge = BlitzquizManager::ParseChallengeJson(entry);
    EXPECT_EQ(challenge != nullptr, GetParam().accepted);
    if (challenge) {
        EXPECT_EQ(challenge->drawingCount, 2);
    }
}

// A reward must be a whole number that is not negative and fits 32 bits: 1099511627776 is 2 to the
// 40th and is refused. The limit holds for each reward on its own. Two of 2147483647 add up to
// 4294967294, past a signed 32-bit integer, and the entry is still accepted.
INSTANTIATE_TEST_SUITE_P(
    Rewards, ChallengeEntryTest,
    ::testing::Values(
        EntryCase{"Whole", "[" + DrawingJson(1, "3") + "," + DrawingJson(2, "4") + "]", true},
        EntryCase{"TwoToTheForty", "[" + DrawingJson(1, "3") + "," + DrawingJson(2, "1099511627776") + "]",
                  false},
        EntryCase{"Fraction", "[" + DrawingJson(1, "3.5") + "," + DrawingJson(2, "4") + "]", false},
        EntryCase{"Text", "[" + DrawingJson(1, "\"3\"") + "," + DrawingJson(2, "4") + "]", false},
        EntryCase{"SumPastThirtyTwoBits",
                  "[" + DrawingJson(1, "2147483647") + "," + DrawingJson(2, "2147483647") + "]", true},
        EntryCase{"Negative", "[" + DrawingJson(1, "-1") + "," + DrawingJson(2, "4") + "]", false}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

TEST(ChallengeEntryScaleTest, TenThousandDrawingsAreRead) {
    const rapidjson::Document entry = Parsed(EntryJson(Drawings(10000)));
    const std::unique_ptr<BlitzquizConstants> challenge = BlitzquizManager::ParseChallengeJson(entry);
    ASSERT_NE(challenge, nullptr);
    EXPECT_EQ(challenge->drawingCount, 10000);
    // Drawings are indexed from zero, so 9999 is the last of the ten thousand, and the repeating
    // keys give it key 10.
    EXPECT_EQ(challenge->getChallengeDrawing(9999).key, BlitzquizFixture::DrawingKey(10));
}

struct AdCase {
    const char* name;
    ChallengeAd rule;
    std::vector<int> shownAfter;
};

class AdRuleTest : public ::testing::TestWithParam<AdCase> {};

TEST_P(AdRuleTest, AdsShowAfterTheDrawingsOfTheRule) {
    std::vector<int> shown;
    // The loop starts at 0, before the first drawing, and reaches the end of the widest range in
    // the cases. Only type 1 counts as shown.
    for (int n = 0; n <= 40; ++n) {
        if (BlitzquizManager::AdTypeFor({GetParam().rule}, n) == 1) shown.push_back(n);
    }
    EXPECT_EQ(shown, GetParam().shownAfter);
}

// Every third drawing in the range 2 to 30 gives 4, 7 and so on up to 28, as 31 is past the end.
// An interval of -1 works like 1, without the range's first drawing: 6, 7, 8. Zero must be caught
// before any division, and INT32_MIN has no positive counterpart in 32 bits, so negating it would
// overflow; both show nothing.
INSTANTIATE_TEST_SUITE_P(
    Rules, AdRuleTest,
    ::testing::Values(AdCase{"EveryThree", {3, 2, 30, 1}, {4, 7, 10, 13, 16, 19, 22, 25, 28}},
                      AdCase{"EveryMinusOne", {-1, 5, 8, 1}, {6, 7, 8}},
                      AdCase{"EveryMinusTwoToTheThirtyOne", {INT32_MIN, 5, 8, 1}, {}},
                      AdCase{"EveryZero", {0, 1, 40, 1}, {}}, AdCase{"NotAnInterstitial", {1, 1, 40, 0}, {}}),
    [](const ::testing::TestParamInfo<AdCase>& info) { return info.param.name; });

TEST(LeaderboardRowsTest, TimerRowsChooseTheFriendJustOvertaken) {
    const rapidjson::Document rows = Parsed(
        "[{\"member\":\"1\",\"score\":8,\"rank\":1},{\"member\":\"2\",\"score\":12,\"rank\":2},"
        "{\"member\":\"3\",\"score\":20,\"rank\":3},{\"member\":\"9\",\"score\":10,\"rank\":4}]");
    const std::vector<LeaderBoardData> board =
        BlitzquizManager::PopulateLeaderBoardData(rows, 0, "kdid:username", "kdid:fbid");
    // The one overtaken is the member with the lowest score above the player's own: for member 9
    // with 10, that is 12 rather than 20, while 8 is still ahead. With 25 nobody is above, so the
    // result is null.
    const LeaderBoardData* overtaken = BlitzquizManager::ChooseOvertaken(board, 9, 10);
    ASSERT_NE(overtaken, nullptr);
    EXPECT_EQ(overtaken->memberId, 2u);
    EXPECT_EQ(BlitzquizManager::ChooseOvertaken(board, 9, 25), nullptr);
}

// The time rides in the fraction; rows a reader cannot hold are skipped, their positions still counted.
TEST(LeaderboardRowsTest, HostileRowsAreSkipped) {
    const rapidjson::Document rows = Parsed(
        "[{\"member\":\"1\",\"score\":1e300,\"rank\":1},{\"member\":\"2\",\"score\":5,\"rank\":2.5},"
        "{\"member\":\"abc\",\"score\":5,\"rank\":3},{\"member\":\"18446744073709551616\",\"score\":5,"
        "\"rank\":4},"
        "{\"member\":\"7\",\"score\":12.25,\"rank\":5,\"member_data\":{\"kdid:username\":\"Ann\"}},"
        "{\"member\":\"8\",\"score\":3.88,\"rank\":6}]");
    const std::vector<LeaderBoardData> board =
        BlitzquizManager::PopulateLeaderBoardData(rows, 60, "kdid:username", "kdid:fbid");
    // Four rows drop out: a score of 1e300 does not fit an integer, a rank of 2.5 is not whole,
    // "abc" is not a number, and 18446744073709551616 is 2 to the 64th, one more than an unsigned
    // 64-bit id can hold.
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].memberId, 7u);
    EXPECT_EQ(board[0].score, 12);
    // The fraction is the share of the 60 seconds used up: 60 - 0.25 x 60 = 45, while the whole
    // part, 12, is the score.
    EXPECT_EQ(board[0].time, 45);
    EXPECT_EQ(board[0].position, 5);
    EXPECT_EQ(board[0].userName, "Ann");
    // 60 - 0.88 x 60 = 7.2 seconds, as near as a double holds it.
    const rapidjson::Document fractions = Parsed("[{\"member\":\"8\",\"score\":3.99999999,\"rank\":1}]");
    // Here 100000 - 0.99999999 x 100000 leaves about 0.001, which becomes 0: a fraction just below
    // one must not round the score up or push the time below zero.
    EXPECT_EQ(BlitzquizManager::PopulateLeaderBoardData(fractions, 100000, "a", "b").front().time, 0);
    EXPECT_EQ(board[1].time, 7);
}

TEST(LeaderboardRowsTest, TenThousandRowsAreRead) {
    std::string text = "[";
    for (int i = 1; i <= 10000; ++i)
        text += (i > 1 ? "," : "") + std::string("{\"member\":\"") + std::to_string(i) +
                "\",\"score\":" + std::to_string(i) + ".5,\"rank\":" + std::to_string(i) + "}";
    // The array is closed only here, after the loop has put a comma before each row but the first.
    const rapidjson::Document rows = Parsed(text + "]");
    EXPECT_EQ(BlitzquizManager::PopulateLeaderBoardData(rows, 100000, "a", "b").size(), 10000u);
}

struct CountCase {
    const char* name;
    const char* reply;
    int count;
};

class PlayerCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(PlayerCountTest, TheCountIsTakenOnlyWhenItFits) {
    EXPECT_EQ(BlitzquizManager::PlayerCountOf(Parsed(GetParam().reply)), GetParam().count);
}

// 9223372036854775808 is 2 to the 63rd, one more than a signed 64-bit integer can hold. It gives
// 0, as do a missing count and a count sent as text, so a caller cannot tell a bad reply from a
// count of zero.
INSTANTIATE_TEST_SUITE_P(
    Replies, PlayerCountTest,
    ::testing::Values(CountCase{"Three", "{\"count\":3}", 3},
                      CountCase{"TwoToTheSixtyThree", "{\"count\":9223372036854775808}", 0},
                      CountCase{"Missing", "{}", 0}, CountCase{"Text", "{\"count\":\"3\"}", 0}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
