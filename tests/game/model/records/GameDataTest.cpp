/*
 * Checks how a GameData record is read from JSON text, how it changes during play and how it is
 * written back. Most tests go through one path: text goes into a ServerBlob, ReadFromBlob fills a
 * GameData, and ToJson or WriteToBlob shows what was kept. The rest set fields directly and ask
 * for the game mode, the streaks or whether a nudge is due. The local user id, the clock, the
 * server time and the GameData links are process-wide, so the fixtures set them before a test and
 * put them back afterwards. Rules with many inputs are tables of named cases, so a new edge case
 * is usually one more row.
 */
#include "game/model/GameData.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GameSettings.h"
#include "ServerBlob.h"
#include "YondelServer.h"
#include "game/model/UserData.h"

namespace {

// The two ids differ, so the tests can tell the local player's slot from the opponent's; 11 is
// also the first player in kFullRecord.
constexpr unsigned long long kLocal = 11;
constexpr unsigned long long kOpponent = 22;

// Shared base of the record tests. The local user id must be in place before a record is used,
// because game modes and nudges are checked from that player's side.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override { GameSettings::SetMobileUserID(kLocal); }
    // The id, clock and server time outlive the test object; left alone, a fixed clock from a
    // nudge test would still be running in the next test.
    void TearDown() override {
        GameSettings::SetMobileUserID(0);
        YondelServer::SetClock(nullptr);
        YondelServer::SetServerTime(0);
    }

    // Wraps the text in a blob and reads it, returning what ReadFromBlob returns so that a caller
    // can expect either success or refusal. The revision travels on the blob, apart from the text,
    // and is 0 unless a test names one.
    static bool Read(GameData& g, const std::string& text, long long blobRevision = 0) {
        ServerBlob blob("11:game_abc", "");
        blob.SetRevision(blobRevision);
        blob.SetData(text);
        return g.ReadFromBlob(&blob);
    }

    // Sets the clock and the server time to the same second, so elapsed time comes out the same
    // from either. The value is narrowed to int; the largest used here, 1700000000 + 2592000 =
    // 1702592000, still fits in 31 bits.
    static void SetNow(long long now) {
        YondelServer::SetClock([now] { return now; });
        YondelServer::SetServerTime(static_cast<int>(now));
    }
};

// A record with every kind of member, as another device wrote it.
const char kFullRecord[] =
    "{\"CreationTime\":1700000000,\"LastMoveTime\":1700000500,\"StreakStartTime\":-5,\"IsRandom\":true,"
    "\"GameType\":1,\"GameStartingType\":1,\"Players\":[{\"UserID\":11,\"LifetimeStats\":{\"Points\":30,"
    "\"TotalGuessTime\":12.5,\"TotalGuesses\":3.0,\"CorrectGuesses\":2.0,\"WrongGuesses\":1.0,"
    "\"TotalDrawTime\":"
    "0.1,\"TotalDrawings\":4.0,\"ColorChoices\":[{\"Color\":65535,\"Count\":7},{\"Color\":31,\"Count\":2}]},"
    "\"StreakStats\":{\"Points\":5,\"TotalGuessTime\":0.0,\"TotalGuesses\":0.0,\"CorrectGuesses\":0.0,"
    "\"WrongGuesses\":0.0,\"TotalDrawTime\":1e-7,\"TotalDrawings\":1.0,\"ColorChoices\":[]},\"DrawingKey\":"
    "\"11:drawing_abc\",\"GuessTrackKey\":\"11:guess_abc\",\"LastScore\":5,\"LastGuessComment\":\"ha "
    "\\\"ha\\\"\","
    "\"LastDrawComment\":\"\xc3\xa9t\xc3\xa9\"},{\"UserID\":18446744073709551615,\"LifetimeStats\":{"
    "\"Points\":0,"
    "\"TotalGuessTime\":0.0,\"TotalGuesses\":0.0,\"CorrectGuesses\":0.0,\"WrongGuesses\":0.0,"
    "\"TotalDrawTime\":"
    "0.0,\"TotalDrawings\":0.0,\"ColorChoices\":[]},\"StreakStats\":{\"Points\":0,\"TotalGuessTime\":0.0,"
    "\"TotalGuesses\":0.0,\"CorrectGuesses\":0.0,\"WrongGuesses\":0.0,\"TotalDrawTime\":0.0,"
    "\"TotalDrawings\":"
    "0.0,\"ColorChoices\":[]},\"DrawingKey\":\"\",\"GuessTrackKey\":\"\",\"LastScore\":0,"
    "\"LastGuessComment\":"
    "\"\",\"LastDrawComment\":\"\"}],\"CurrentPlayer\":2,\"LastStreak\":3,\"CurrentStreak\":4,"
    "\"CurrentScore\":"
    "35,\"TotalTurns\":9,\"LongestStreak\":6,\"HighestScore\":35,\"PendingGuessTrackPlayer\":0,"
    "\"PendingDrawingPlayer\":1,\"LastWordLanguage\":\"de_de\",\"LastPlaybackWordLanguage\":\"en_us\","
    "\"WordChoices\":[1,2,4294967295,0]}";

// Compares the whole text, so member order, number format, escaped quotes, raw UTF-8 bytes and the
// largest 64-bit user id must all survive. The text has no revision member, so the record takes 7
// from the blob and must hand it back to the written one.
TEST_F(GameDataTest, ARecordReadsAndWritesBackByteForByte) {
    GameData g;
    ASSERT_TRUE(Read(g, kFullRecord, 7));
    EXPECT_EQ(g.GetRevision(), 7u);
    ServerBlob written("11:game_abc", "");
    g.WriteToBlob(&written);
    EXPECT_EQ(std::string(written.GetData().begin(), written.GetData().end()), kFullRecord);
    EXPECT_EQ(written.GetRevision(), 7);
    // The stored -5 is read into an unsigned 32-bit field and wraps to 4294967296 - 5 =
    // 4294967291, yet the comparison above shows it is written as -5 again.
    EXPECT_EQ(g.GetStreakStartTime(), 0xFFFFFFFBu);
    // The total adds up the counts, not the number of different colors: 7 of color 65535 and 2 of
    // color 31 make 9.
    EXPECT_EQ(g.GetUser(1).LifetimeStats.GetTotalColorsUsed(), 9);
}

// Pins the defaults as well as the order. Both streaks start at 1, not 0, and the current player
// starts at 0, a value the reader turns into 1, so a fresh record does not come back unchanged
// from a write and a read.
TEST_F(GameDataTest, AFreshRecordWritesItsInitialValuesInTheFixedOrder) {
    GameData g;
    EXPECT_EQ(
        g.ToJson(),
        "{\"CreationTime\":0,\"LastMoveTime\":0,\"StreakStartTime\":0,\"IsRandom\":false,\"GameType\":0,"
        "\"GameStartingType\":0,\"Players\":[{\"UserID\":0,\"LifetimeStats\":{\"Points\":0,"
        "\"TotalGuessTime\":"
        "0.0,\"TotalGuesses\":0.0,\"CorrectGuesses\":0.0,\"WrongGuesses\":0.0,\"TotalDrawTime\":0.0,"
        "\"TotalDrawings\":0.0,\"ColorChoices\":[]},\"StreakStats\":{\"Points\":0,\"TotalGuessTime\":0.0,"
        "\"TotalGuesses\":0.0,\"CorrectGuesses\":0.0,\"WrongGuesses\":0.0,\"TotalDrawTime\":0.0,"
        "\"TotalDrawings\":0.0,\"ColorChoices\":[]},\"DrawingKey\":\"\",\"GuessTrackKey\":\"\",\"LastScore\":"
        "0,"
        "\"LastGuessComment\":\"\",\"LastDrawComment\":\"\"},{\"UserID\":0,\"LifetimeStats\":{\"Points\":0,"
        "\"TotalGuessTime\":0.0,\"TotalGuesses\":0.0,\"CorrectGuesses\":0.0,\"WrongGuesses\":0.0,"
        "\"TotalDrawTime\":0.0,\"TotalDrawings\":0.0,\"ColorChoices\":[]},\"StreakStats\":{\"Points\":0,"
        "\"TotalGuessTime\":0.0,\"TotalGuesses\":0.0,\"CorrectGuesses\":0.0,\"WrongGuesses\":0.0,"
        "\"TotalDrawTime\":0.0,\"TotalDrawings\":0.0,\"ColorChoices\":[]},\"DrawingKey\":\"\","
        "\"GuessTrackKey\":"
        "\"\",\"LastScore\":0,\"LastGuessComment\":\"\",\"LastDrawComment\":\"\"}],\"CurrentPlayer\":0,"
        "\"LastStreak\":1,\"CurrentStreak\":1,\"CurrentScore\":0,\"TotalTurns\":0,\"LongestStreak\":0,"
        "\"HighestScore\":0,\"PendingGuessTrackPlayer\":0,\"PendingDrawingPlayer\":0,\"LastWordLanguage\":"
        "\"en_us\",\"LastPlaybackWordLanguage\":\"en_us\",\"WordChoices\":[0,0,0,0]}");
}

// One row of a read table: the name becomes the test's suffix, the text is read, and expectedPart
// must occur in the printed record.
struct ReadCase {
    const char* name;
    const char* text;
    const char* expectedPart;
};

class GameDataReadRules : public GameDataTest, public ::testing::WithParamInterface<ReadCase> {};

// Looks for a fragment of the printed record, so a case pins only the members it names; the whole
// record is printed when the fragment is absent.
TEST_P(GameDataReadRules, ReadsAsTheRulesSay) {
    GameData g;
    ASSERT_TRUE(Read(g, GetParam().text));
    EXPECT_NE(g.ToJson().find(GetParam().expectedPart), std::string::npos) << g.ToJson();
}

// Odd values are bent to fit here and the read still succeeds. Streaks stop at 19999, though the
// longest streak keeps 25000. The current player is cut to its low eight bits before being held to
// 1 or 2: 257 becomes 1, and 7 becomes 2. A color keeps its low sixteen bits, so 70000 - 65536
// gives 4464, and a color entry without a count is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameDataReadRules,
    ::testing::Values(
        ReadCase{"StreaksCappedLongestNot",
                 "{\"CurrentStreak\":25000,\"LastStreak\":20000,\"LongestStreak\":25000}",
                 "\"LastStreak\":19999,\"CurrentStreak\":19999,\"CurrentScore\":0,\"TotalTurns\":0,"
                 "\"LongestStreak\":25000"},
        ReadCase{"StreakAt19999Kept", "{\"CurrentStreak\":19999}", "\"CurrentStreak\":19999"},
        ReadCase{"CurrentPlayerZeroIsOne", "{\"CurrentPlayer\":0}", "\"CurrentPlayer\":1"},
        ReadCase{"CurrentPlayerSevenIsTwo", "{\"CurrentPlayer\":7}", "\"CurrentPlayer\":2"},
        ReadCase{"LowEightBitsTaken", "{\"CurrentPlayer\":257}", "\"CurrentPlayer\":1"},
        ReadCase{"PendingDrawingZeroStaysZero", "{\"PendingDrawingPlayer\":0}",
                 "\"PendingDrawingPlayer\":0,"},
        ReadCase{"ExtraWordChoicesDropped", "{\"WordChoices\":[5,6,7,8,9,10]}", "\"WordChoices\":[5,6,7,8]"},
        ReadCase{"WordChoiceFractionDropped", "{\"WordChoices\":[5.9,\"x\"]}", "\"WordChoices\":[5,0,0,0]"},
        ReadCase{"ThirdPlayerDropped", "{\"Players\":[{\"UserID\":1},{\"UserID\":2},{\"UserID\":3}]}",
                 "\"UserID\":2,"},
        ReadCase{"WrongKindKeepsField", "{\"IsRandom\":1,\"LastWordLanguage\":5}", "\"IsRandom\":false"},
        ReadCase{"EmptyLanguageWrittenAsEnUs", "{\"LastWordLanguage\":\"\"}",
                 "\"LastWordLanguage\":\"en_us\""},
        ReadCase{"ColorWithoutCountSkipped",
                 "{\"Players\":[{\"LifetimeStats\":{\"ColorChoices\":[{\"Color\":3},{\"Color\":70000,"
                 "\"Count\":2}]}}]}",
                 "\"ColorChoices\":[{\"Color\":4464,\"Count\":2}]"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Reuses ReadCase but leaves expectedPart empty, since the expected result is the record's own
// text from before the refused read.
class GameDataRefusedReads : public GameDataTest, public ::testing::WithParamInterface<ReadCase> {};

// A number the field cannot hold, or a root that is no object, refuses the whole read.
TEST_P(GameDataRefusedReads, LeaveTheRecordAsItWas) {
    GameData g;
    // Starts from values that differ from the defaults, so a read that cleared the record before
    // failing would show up as well as one that stored part of the new text.
    ASSERT_TRUE(Read(g, "{\"CurrentScore\":12,\"Players\":[{\"UserID\":11}]}", 3));
    const std::string before = g.ToJson();
    // The refused blob carries revision 9; the record must stay at 3, or it would claim a revision
    // whose content it never took.
    EXPECT_FALSE(Read(g, GetParam().text, 9));
    EXPECT_EQ(g.ToJson(), before);
    EXPECT_EQ(g.GetRevision(), 3u);
}

// Sets the limit of the leniency above. A fraction refuses the read in CurrentScore, while 5.9 in
// WordChoices was merely cut to 5; a negative word choice, or 4294967296, one past the largest
// 32-bit value, refuses it there too. RevisionFraction shows that the revision member is held to
// the same strictness.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameDataRefusedReads,
    ::testing::Values(
        ReadCase{"RootArray", "[1]", ""}, ReadCase{"RootNumber", "5", ""},
        ReadCase{"NotJson", "{\"CurrentScore\":", ""},
        ReadCase{"FractionInInteger", "{\"CurrentScore\":1.5}", ""},
        ReadCase{"BeyondThirtyTwoBits", "{\"TotalTurns\":4294967296}", ""},
        ReadCase{"NegativeUserId", "{\"Players\":[{\"UserID\":-1}]}", ""},
        ReadCase{"NegativeWordChoice", "{\"WordChoices\":[-1]}", ""},
        ReadCase{"WordChoiceBeyondRange", "{\"WordChoices\":[4294967296]}", ""},
        ReadCase{"ColorCountNegative",
                 "{\"Players\":[{\"StreakStats\":{\"ColorChoices\":[{\"Color\":1,\"Count\":-2}]}}]}", ""},
        ReadCase{"RevisionFraction", "{\"revision\":2.5}", ""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Revisions grow past 32 bits on a long-lived server; a record naming one used to be refused whole,
// so a game past that point could no longer be read from the login bundle.
TEST_F(GameDataTest, RevisionsBeyond32BitsAreReadWhole) {
    // The first value is 6442450945, which cut to 32 bits would read as 2147483649; the second is
    // the largest unsigned 64-bit number. The blob says revision 3, so the check also shows that a
    // revision inside the text wins over the blob's.
    for (const unsigned long long revision : {0x1'8000'0001ULL, 0xFFFF'FFFF'FFFF'FFFFULL}) {
        GameData g;
        ASSERT_TRUE(Read(g, "{\"revision\":" + std::to_string(revision) + ",\"CurrentScore\":12}", 3))
            << revision;
        EXPECT_EQ(g.GetRevision(), revision);
        EXPECT_EQ(g.GetCurrentScore(), 12u);
    }
}

// One row for the mode rule. An opponent of 0 leaves the second slot empty, and a pending player
// of 0 means nothing is pending; otherwise the pending values are slot numbers 1 or 2, not user
// ids.
struct ModeCase {
    const char* name;
    unsigned long long opponent;
    int current;
    unsigned pendingGuess;
    unsigned pendingDrawing;
    int mode;
};

class GameModes : public GameDataTest, public ::testing::WithParamInterface<ModeCase> {};

// The local user sits in slot 1 in every case, so a pending 1 is the player's own track and a
// pending 2 is the opponent's.
TEST_P(GameModes, FollowThePendingPlayers) {
    const ModeCase& c = GetParam();
    GameData g;
    g.GetUser(1).UserID = kLocal;
    g.GetUser(2).UserID = c.opponent;
    g.SetCurrentPlayer(c.current);
    g.SetPendingGuessTrackPlayer(c.pendingGuess);
    g.SetPendingDrawingPlayer(c.pendingDrawing);
    EXPECT_EQ(g.GetGameMode(), c.mode);
}

// The rows show which condition wins. A missing opponent gives 5 even with tracks pending. Next
// comes the guess track: the opponent's gives 3, while the player's own gives 1 and hides a
// pending drawing of the opponent. With no guess pending, the opponent's drawing gives 2, and the
// remaining rows give 1.
INSTANTIATE_TEST_SUITE_P(Cases, GameModes,
                         ::testing::Values(ModeCase{"NoOpponent", 0, 1, 2, 2, 5},
                                           ModeCase{"WatchTheGuess", kOpponent, 1, 2, 0, 3},
                                           ModeCase{"OwnGuessHidesDrawing", kOpponent, 1, 1, 2, 1},
                                           ModeCase{"GuessTheDrawing", kOpponent, 1, 0, 2, 2},
                                           ModeCase{"OwnDrawingIsChooseAWord", kOpponent, 1, 0, 1, 1},
                                           ModeCase{"NothingPending", kOpponent, 2, 0, 0, 1}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             return std::string(info.param.name);
                         });

// A Players array shorter than two leaves the second slot at its default id 0, which the mode rule
// takes as no opponent, hence mode 5.
TEST_F(GameDataTest, OneSlotOnlyMeansNoOpponentYet) {
    GameData g;
    ASSERT_TRUE(Read(g, "{\"Players\":[{\"UserID\":5}]}"));
    EXPECT_EQ(g.GetUser(2).UserID, 0u);
    EXPECT_EQ(g.GetGameMode(), 5);
}

// At the cap the last streak still takes the current value and the longest rises from 10, but the
// current streak does not become 20000.
TEST_F(GameDataTest, StreakContinuedAtTheCapStaysThereAndRaisesTheLongest) {
    GameData g;
    ASSERT_TRUE(Read(g, "{\"CurrentStreak\":19999,\"LongestStreak\":10,\"CurrentPlayer\":1}"));
    g.OnStreakContinued();
    EXPECT_EQ(g.GetCurrentStreak(), 19999u);
    EXPECT_EQ(g.GetLastStreak(), 19999u);
    EXPECT_EQ(g.GetLongestStreak(), 19999u);
}

TEST_F(GameDataTest, TurnAndStatisticsFollowTheCurrentPlayer) {
    // A fresh record has current player 0, so scoring and drawing have no slot to write to and
    // must leave the record alone. The first AdvanceTurn goes from 0 to player 1 and counts as a
    // turn.
    GameData g;
    g.OnPlayerScored(5);
    g.OnPlayerDrew();
    EXPECT_EQ(g.GetCurrentScore(), 0u) << "nothing changes while no one's turn";
    g.AdvanceTurn();
    EXPECT_EQ(g.GetCurrentPlayer(), 1);
    EXPECT_EQ(g.GetTotalTurns(), 1);
    g.OnPlayerScored(5);
    g.OnPlayerGuessedCorrect();
    EXPECT_EQ(g.GetUser(1).LastScore, 5);
    EXPECT_EQ(g.GetUser(1).StreakStats.CorrectGuesses, 1.0);
    EXPECT_EQ(g.GetHighestScore(), 5u);
    // Clearing the pending guess is not final: ResetPendingPlayerData brings back slot 2 after the
    // value has gone to 0.
    g.SetPendingGuessTrackPlayer(2);
    g.ClearPendingGuessTrackPlayer();
    EXPECT_EQ(g.GetPendingGuessTrackPlayer(), 0);
    g.ResetPendingPlayerData();
    EXPECT_EQ(g.GetPendingGuessTrackPlayer(), 2);
}

struct NudgeCase {
    const char* name;
    long long sinceLastMove;
    bool available;
};

class NudgeTimes : public GameDataTest, public ::testing::WithParamInterface<NudgeCase> {};

// The wait is measured from the last move, as this new record has no nudge of its own. A day is
// 86400 seconds and the limit is inclusive: 1700086399 is too early, 1700086400 is enough.
TEST_P(NudgeTimes, ANudgeWaitsAFullDay) {
    const long long lastMove = 1700000000;
    SetNow(lastMove + GetParam().sinceLastMove);
    GameData g;
    g.SetLastMoveTime(static_cast<int32_t>(lastMove));
    EXPECT_EQ(g.IsNudgeAvailable(), GetParam().available);
}

INSTANTIATE_TEST_SUITE_P(Cases, NudgeTimes,
                         ::testing::Values(NudgeCase{"OneSecondShort", 86399, false},
                                           NudgeCase{"AFullDay", 86400, true}),
                         [](const ::testing::TestParamInfo<NudgeCase>& info) {
                             return std::string(info.param.name);
                         });

// One row of conditions for the social notice: two settings, the login, the idle time in seconds
// and the opponent's linked account, where 0 means none.
struct SocialNudgeCase {
    const char* name;
    bool a2uMode;
    bool nudgeNotify;
    bool loggedIn;
    long long idle;
    unsigned long long socialId;
    bool sent;
};

class SocialNudges : public GameDataTest, public ::testing::WithParamInterface<SocialNudgeCase> {
protected:
    // The links hold lambdas that refer to locals of the finished test, so they are replaced
    // before anything else can call them. The base TearDown must still run to restore the user id
    // and the clock.
    void TearDown() override {
        GameData::GetLinks() = GameData::Links();
        GameSettings::SetA2UMode(false);
        GameSettings::SetA2UNudgeNotify(false);
        GameDataTest::TearDown();
    }
};

// Besides the push, an opponent idle for 30 days hears of the nudge on the social network it linked.
TEST_P(SocialNudges, ReachTheLinkedIdleOpponent) {
    const SocialNudgeCase& c = GetParam();
    GameSettings::SetA2UMode(c.a2uMode);
    GameSettings::SetA2UNudgeNotify(c.nudgeNotify);
    UserData opponent;
    ASSERT_TRUE(
        opponent.processJSON(("{\"ID\":22,\"FacebookID\":" + std::to_string(c.socialId) + "}").c_str()));
    // Collects each notice sent, so comparing the whole vector catches a second notice as well as
    // a missing one.
    std::vector<std::pair<uint64_t, bool>> sent;
    auto& links = GameData::GetLinks();
    // Finds a user record for the opponent's id alone and gives null for other ids. The pointer
    // leads to a local of this test, which must outlive SendNudge.
    links.userData = [&](uint64_t id) { return id == kOpponent ? &opponent : nullptr; };
    links.socialLoggedIn = [&] { return c.loggedIn; };
    links.sendA2uNotification = [&](uint64_t id, bool nudge) { sent.emplace_back(id, nudge); };
    const long long lastMove = 1700000000;
    SetNow(lastMove + c.idle);
    GameData g;
    g.GetUser(1).UserID = kLocal;
    g.GetUser(2).UserID = kOpponent;
    g.SetLastMoveTime(static_cast<int32_t>(lastMove));
    g.SendNudge();
    const auto expected = c.sent ? std::vector<std::pair<uint64_t, bool>>{{c.socialId, true}}
                                 : std::vector<std::pair<uint64_t, bool>>{};
    EXPECT_EQ(sent, expected);
}

// Thirty days are 30 * 86400 = 2592000 seconds, and reaching that exactly is enough. The first row
// meets every condition; each later row breaks just one, so a failure names the condition that was
// not checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, SocialNudges,
    ::testing::Values(SocialNudgeCase{"ThirtyDaysIdle", true, true, true, 2592000, 99, true},
                      SocialNudgeCase{"OneSecondShort", true, true, true, 2591999, 99, false},
                      SocialNudgeCase{"ModeOff", false, true, true, 2592000, 99, false},
                      SocialNudgeCase{"NudgeNoticeOff", true, false, true, 2592000, 99, false},
                      SocialNudgeCase{"NotLoggedIn", true, true, false, 2592000, 99, false},
                      SocialNudgeCase{"OpponentNotLinked", true, true, true, 2592000, 0, false}),
    [](const ::testing::TestParamInfo<SocialNudgeCase>& info) { return std::string(info.param.name); });

TEST_F(GameDataTest, ARecordWithoutTimesHasNoNudge) {
    SetNow(1700000000);
    GameData g;
    // The last move time is 0 as well in a new record. Measured from 0 the wait would be long over
    // at 1700000000, so zero times must count as unknown rather than as very old.
    g.GetNudge().LastNudgeTime = 0;
    EXPECT_FALSE(g.IsNudgeAvailable());
}

}  // namespace

namespace {

// Statistics are written in the shortest form that reads back to the same double; the reader used to
// round some of them differently, so a record changed each time it was saved.
TEST(GameDataDoubles, ReadBackAsTheSameValue) {
    // Values that need 17 significant digits or lie at the edge of the range: 0.30000000000000004
    // is what 0.1 + 0.2 gives, 2.2250738585072014e-308 is the smallest normal double and
    // 1.7976931348623157e308 the largest finite one.
    for (const char* value : {"4.6666666666666679e114", "0.30000000000000004", "2.2250738585072014e-308",
                              "1.7976931348623157e308", "123456789.12345679"}) {
        GameData first;
        ServerBlob blob("1:game_x", "");
        blob.SetData("{\"Players\":[{\"LifetimeStats\":{\"TotalGuessTime\":" + std::string(value) + "}}]}");
        ASSERT_TRUE(first.ReadFromBlob(&blob));
        ServerBlob written("1:game_x", "");
        first.WriteToBlob(&written);
        GameData second;
        ASSERT_TRUE(second.ReadFromBlob(&written));
        // Exact equality is meant here: a tolerance would let a difference in the last bit
        // through, and that difference is what makes a record change on every save.
        EXPECT_EQ(second.GetUser(1).LifetimeStats.TotalGuessTime,
                  first.GetUser(1).LifetimeStats.TotalGuessTime)
            << value;
        EXPECT_EQ(second.ToJson(), first.ToJson()) << value;
    }
}

}  // namespace
