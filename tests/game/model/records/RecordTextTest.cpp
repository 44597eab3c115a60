// The blob texts of the game list, the user record, the matchmaking record and the match data.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GameConstants.h"
#include "GameSettings.h"
#include "ServerBlob.h"
#include "YondelServer.h"
#include "base/JsonReader.h"
#include "game/model/DebugModel.h"
#include "game/model/GameListState.h"
#include "game/model/MatchData.h"
#include "game/model/MatchmakingData.h"
#include "game/model/UserData.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "support/FileBytes.h"
#include "support/ScopedEnv.h"

namespace {

// Copies the blob's bytes into a string by their range, so the result does not depend on a
// terminating zero.
std::string TextOf(const ServerBlob& blob) {
    return std::string(blob.GetData().begin(), blob.GetData().end());
}

// Covers adding, marking and writing together. The opponent is the largest unsigned 64-bit id and
// the creation time is negative, so printing either with the other's signedness would change the
// text.
TEST(GameListStateText, EntriesWriteInOrderWithTheMarkOnlyWhenSet) {
    GameListState list;
    list.SetRevision(4);
    ASSERT_TRUE(list.AddGameToGameList("1:game_a", 18446744073709551615ull, true, false, -3));
    ASSERT_TRUE(list.AddGameToGameList("1:game_b", 2, false, false, 1700000000));
    EXPECT_FALSE(list.AddGameToGameList("1:game_a", 9, false, false, 0)) << "one entry per id";
    EXPECT_TRUE(list.MarkGameForDelete("1:game_b"));
    // Marking an already marked game returns false, so the result tells whether the list changed,
    // not whether the game is marked.
    EXPECT_FALSE(list.MarkGameForDelete("1:game_b"));
    ServerBlob blob("1:gamelist", "");
    list.WriteToBlob(&blob);
    EXPECT_EQ(TextOf(blob),
              "[{\"ID\":\"1:game_a\",\"OpponentID\":18446744073709551615,\"CreationTime\":-3,\"IsRandom\":true},"
              "{\"ID\":\"1:game_b\",\"OpponentID\":2,\"CreationTime\":1700000000,\"IsRandom\":false,"
              "\"MarkedForDelete\":true}]");
    EXPECT_EQ(blob.GetRevision(), 4);
}

// Reading a list blob that is no list used to empty the list and take the blob's revision, so the
// next save stored an empty list over the player's games.
TEST(GameListStateText, ABlobThatIsNoListKeepsTheListAndItsRevision) {
    GameListState list;
    list.SetRevision(4);
    list.AddGameToGameList("1:game_a", 2, false, false, 0);
    // A cut-off array, a valid object and an empty text: the first and last fail to parse, the
    // middle one parses but has the wrong root. The blob's revision 9 must not be taken in any of
    // them.
    for (const char* text : {"[{\"ID\":", "{\"ID\":\"x\"}", ""}) {
        ServerBlob blob("1:gamelist", "");
        blob.SetRevision(9);
        blob.SetData(std::string(text));
        EXPECT_FALSE(list.ReadFromBlob(&blob)) << text;
        EXPECT_EQ(list.Size(), 1u) << text;
        EXPECT_EQ(list.GetRevision(), 4u) << text;
    }
}

// Unlike a user record, a list entry with mistyped members does not refuse the read. Each such
// member falls back to its default, so -4 for the unsigned opponent and 1.5 for the time both
// become 0, and the entry stays with an empty id. Of the two entries named k the first is kept,
// with its mark.
TEST(GameListStateText, ReadingTakesOnlyMembersOfTheirKind) {
    GameListState list;
    ServerBlob blob("1:gamelist", "");
    blob.SetRevision(3);
    blob.SetData(std::string("[{\"ID\":5,\"OpponentID\":-4,\"CreationTime\":1.5,\"IsRandom\":1},"
                             "{\"ID\":\"k\",\"OpponentID\":7,\"MarkedForDelete\":true},{\"ID\":\"k\"}]"));
    ASSERT_TRUE(list.ReadFromBlob(&blob));
    EXPECT_EQ(list.GetRevision(), 3u);
    EXPECT_EQ(list.ToJson(),
              "[{\"ID\":\"\",\"OpponentID\":0,\"CreationTime\":0,\"IsRandom\":false},"
              "{\"ID\":\"k\",\"OpponentID\":7,\"CreationTime\":0,\"IsRandom\":false,\"MarkedForDelete\":true}]");
}

// Lookups by id go through an index beside the list; every change of the list must keep the two in step.
TEST(GameListStateText, LookupsByIdFollowReadsRemovalsAndClears) {
    // The ids arrive as c, a, c, b, neither sorted nor unique, so a list ordered by its index or
    // one that let a later duplicate win would give other opponents than 3, 1, 2.
    GameListState list;
    ServerBlob blob("1:gamelist", "");
    blob.SetData(
        std::string("[{\"ID\":\"c\",\"OpponentID\":3},{\"ID\":\"a\",\"OpponentID\":1},"
                    "{\"ID\":\"c\",\"OpponentID\":9},{\"ID\":\"b\",\"OpponentID\":2}]"));
    ASSERT_TRUE(list.ReadFromBlob(&blob));
    EXPECT_EQ(list.GetOpponentsIds(), (std::vector<uint64_t>{3, 1, 2})) << "the first of two equal ids stays";
    ASSERT_NE(list.GetEntry("c"), nullptr);
    EXPECT_EQ(list.GetEntry("c")->opponent, 3u);

    EXPECT_TRUE(list.RemoveGameFromList("a"));
    EXPECT_FALSE(list.HasGameWithID("a"));
    EXPECT_FALSE(list.RemoveGameFromList("a"));
    // Adding works only if the removal also cleared the index; the entry then goes to the end,
    // giving 3, 2, 4. Marking b next shows that its lookup still finds the right entry after the
    // one before it was taken out.
    EXPECT_TRUE(list.AddGameToGameList("a", 4, false, false, 0)) << "a removed id can be listed again";
    EXPECT_EQ(list.GetOpponentsIds(), (std::vector<uint64_t>{3, 2, 4}));
    EXPECT_TRUE(list.MarkGameForDelete("b"));
    EXPECT_TRUE(list.GetEntry("b")->markedForDelete);

    // Reads the same blob over a changed list: a comes back with opponent 1, and b loses the mark
    // it was given above.
    ASSERT_TRUE(list.ReadFromBlob(&blob));
    EXPECT_EQ(list.GetOpponentsIds(), (std::vector<uint64_t>{3, 1, 2})) << "a new read replaces the entries";
    EXPECT_FALSE(list.GetEntry("b")->markedForDelete);
    // After Clear an id left in the index would answer a lookup with an entry that is gone, or
    // refuse c as a duplicate.
    list.Clear();
    EXPECT_FALSE(list.HasGameWithID("c"));
    EXPECT_EQ(list.GetEntry("b"), nullptr);
    EXPECT_TRUE(list.AddGameToGameList("c", 5, false, false, 0));
    EXPECT_EQ(list.GetOpponentsIds(), (std::vector<uint64_t>{5}));
}

// Makes user 7 the local player, which matters because some members are read and written only in
// that player's own record. The id and clock are shared by the process, so TearDown resets them.
class UserDataText : public ::testing::Test {
protected:
    void SetUp() override { GameSettings::SetMobileUserID(7); }
    void TearDown() override {
        GameSettings::SetMobileUserID(0);
        YondelServer::SetClock(nullptr);
        YondelServer::SetServerTime(0);
    }
};

// The payment time is -1 when the record does not name one, and is then not written, so an unknown
// time stays different from a stored 0, which means never paid. The seen count starts at 1 and is
// written even so.
TEST_F(UserDataText, AnEmptyRecordWritesWhatIsAlwaysWritten) {
    UserData user;
    ASSERT_TRUE(user.processJSON("{}"));
    EXPECT_EQ(user.GetLastPrestitialSeenCount(), 1);
    EXPECT_EQ(user.GetLastPaidTime(), -1);
    EXPECT_EQ(user.ToJson(),
              "{\"ID\":0,\"UserName\":\"\",\"InRandomMatchQueue\":false,\"InterstitialTurnsCount\":0,"
              "\"LastPrestitialSeenCount\":1}");
}

// Each value sits at an edge that a careless conversion would lose: 9007199254740993 is 2^53 + 1,
// which a double cannot hold, 4294967295 fills an unsigned 32-bit field, and 255 fills a badge.
// Nested challenges of different shapes must also come back in their original order.
TEST_F(UserDataText, AFullRecordReadsAndWritesBackByteForByte) {
    const std::string text =
        "{\"ID\":7,\"UserName\":\"ann\",\"InRandomMatchQueue\":true,\"FacebookID\":18446744073709551615,"
        "\"FacebookName\":\"Ann L.\",\"SinaID\":3,\"SinaName\":\"s\",\"SinaImageURL\":\"http://p\","
        "\"LastLoginTime\":-2,\"TurnCounter\":4294967295,\"NextRatingPromptTurn\":-1,\"GuessCounter\":4,"
        "\"NextRatingPromptGuess\":9,\"CountRatingPromptSurfaced\":1,\"TutorialSeenMask\":4294967295,"
        "\"Locale\":\"en_us\",\"LastW2EVideoSeen\":5,\"LastGameVideoSeen\":6,\"LastInterstitialVideoSeen\":7,"
        "\"InterstitialTurnsCount\":8,\"LastPrestitialSeen\":9,\"LastPrestitialSeenCount\":2,"
        "\"SupportedWordLists\":[\"a\",\"b\"],\"FollowOfficialSinaWeibo\":true,"
        "\"CancelFollowOfficialSinaWeiboCount\":2,\"Badges\":{\"-3\":255,\"12\":7},\"Challenges\":"
        "{\"weekly_challenge\":{\"4\":{\"rank\":2}},\"nudges\":{\"4\":{\"99\":1700000000}}},"
        "\"LastPaidDateVersion2\":9007199254740993,\"BetaSignUpShown\":1,\"BetaSignUpIOSSubmittedTime\":3,"
        "\"BetaSignUpIOSEmailNotif\":1,\"BetaSignUpIOSEmailId\":\"x@y\",\"UserBanned\":{\"NoOfDaysUserBanned\":2,"
        "\"BannedStartTime\":5,\"BannedReason\":\"r\"},\"OptedOutOfVirus\":true}";
    UserData user;
    ASSERT_TRUE(user.processJSON(text.c_str()));
    EXPECT_EQ(user.ToJson(), text);
    // The record has both social accounts, but the picture address comes from SinaImageURL.
    EXPECT_EQ(user.GetPictureAddress(), "http://p");
}

// What the social account reports, and the name and id the user record should hold afterwards. The
// id arrives as text and is stored as a number.
struct SocialNameCase {
    const char* name;
    bool loggedIn;
    const char* first;
    const char* last;
    const char* id;
    std::string facebookName;
    unsigned long long facebookId;
};

class SocialNames : public UserDataText, public ::testing::WithParamInterface<SocialNameCase> {
protected:
    // The link installed by the test refers to its parameter and must be dropped before the next
    // test asks for the social user.
    void TearDown() override {
        UserData::GetLinks() = UserData::Links();
        UserDataText::TearDown();
    }
};

// The name shown for the social account: first name and the last name's initial.
TEST_P(SocialNames, ComeFromTheLoggedInAccount) {
    const SocialNameCase& c = GetParam();
    UserData user;
    // Starts with an older name and id, so the case without a login shows that they are cleared,
    // not merely left alone.
    ASSERT_TRUE(user.processJSON("{\"ID\":7,\"FacebookID\":5,\"FacebookName\":\"old\"}"));
    // Stands in for the social login. The three strings are filled even when it returns false, so
    // the result has to follow the return value and not the strings.
    UserData::GetLinks().socialUser = [&](std::string& first, std::string& last, std::string& id) {
        first = c.first;
        last = c.last;
        id = c.id;
        return c.loggedIn;
    };
    user.UpdateFacebookDetails();
    EXPECT_EQ(user.GetFacebookName(), c.facebookName);
    EXPECT_EQ(user.GetFacebookID(), c.facebookId);
}

// The initial is a whole UTF-8 character: \xc3\x89 is kept as two bytes, as one alone would be
// broken text. An id is read up to its first non-digit, so 12x gives 12 and an empty id gives 0.
// Without a first name there is no name at all, and a long name is cut to 63 bytes, which here
// leaves no room for the initial.
INSTANTIATE_TEST_SUITE_P(
    UserDataText, SocialNames,
    ::testing::Values(SocialNameCase{"FirstAndInitial", true, "Ann", "Lee", "123", "Ann L.", 123},
                      SocialNameCase{"AnInitialOfTwoBytes", true, "Ann", "\xc3\x89mile", "9", "Ann \xc3\x89.", 9},
                      SocialNameCase{"FirstOnly", true, "Ann", "", "12x", "Ann", 12},
                      SocialNameCase{"LastOnly", true, "", "Lee", "", "", 0},
                      SocialNameCase{"CutAt63Bytes", true,
                                     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "Lee", "1",
                                     std::string(63, 'a'), 1},
                      SocialNameCase{"NotLoggedIn", false, "Ann", "Lee", "123", "", 0}),
    [](const ::testing::TestParamInfo<SocialNameCase>& info) { return std::string(info.param.name); });

// The application as far as a record reads it: its version text.
class VersionedApplication : public cocos2d::Application {
public:
    // The version is set for the lifetime of the object and emptied by the destructor, so tests
    // that run later do not see it.
    explicit VersionedApplication(const std::string& version) { setBundleVersion(version); }
    ~VersionedApplication() override { setBundleVersion(""); }
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Each new version of the application starts the rating prompt's schedule again, once: the file beside
// the records keeps the version the schedule last started for.
TEST_F(UserDataText, ANewVersionStartsTheRatingScheduleAgainOnce) {
    GameConstants::SetEnableRatingPrompt(true);
    const std::string file = cocos2d::FileUtils::getInstance()->getWritablePath() + "ratingPromptVersion.txt";
    // A file left by an earlier run could already name 5.10.2, and the first read would then keep
    // 30 instead of starting the schedule again.
    std::remove(file.c_str());
    const char* record = "{\"ID\":7,\"NextRatingPromptTurn\":30,\"CountRatingPromptSurfaced\":1}";
    // Pairs of version and expected next turn. The same stored record is read three times: the
    // first read finds no file and resets 30 to 0, the second finds its own version and keeps 30,
    // the third finds a new version and resets again.
    const std::vector<std::pair<const char*, int>> reads = {{"5.10.2", 0}, {"5.10.2", 30}, {"5.11.0", 0}};
    for (const auto& [version, nextTurn] : reads) {
        // Lives for one pass of the loop and must exist before processJSON, which compares the
        // application's version with the file.
        VersionedApplication app(version);
        UserData user;
        ASSERT_TRUE(user.processJSON(record));
        EXPECT_EQ(user.GetNextRatingPromptTurn(), nextTurn) << version;
        EXPECT_EQ(user.GetCountRatingPromptSurfaced(), nextTurn == 0 ? 0 : 1) << version;
        // The file must hold the bare version text; after the second read it is unchanged, and
        // after the third it names 5.11.0.
        EXPECT_EQ(cctest::fileBytes(file), version);
    }
    // The file and the constants outlast this test, so both are put back for whatever runs next.
    std::remove(file.c_str());
    GameConstants::ResetToDefaults();
}

// One row for the offer's members: the text to read, the text expected back and whether a starter
// pack state should exist after the read.
struct StarterPackCase {
    const char* name;
    const char* text;
    // What is written back; null: the text itself.
    const char* written;
    bool hasState;
};

class StarterPackMembers : public UserDataText, public ::testing::WithParamInterface<StarterPackCase> {};

// The offer's members sit after the payment time, only in the record of the local player who has not
// paid; the opponents are kept only until the first showing.
TEST_P(StarterPackMembers, AreReadAndWrittenInPlace) {
    // Checks both the text and the state pointer, because a record without the offer must drop its
    // members and also report no state.
    UserData user;
    ASSERT_TRUE(user.processJSON(GetParam().text));
    EXPECT_EQ(user.ToJson(), GetParam().written != nullptr ? GetParam().written : GetParam().text);
    EXPECT_EQ(user.GetStarterPackState() != nullptr, GetParam().hasState);
}

// The rows vary one rule at a time. With a last showing of 0 the opponents are kept as they stand,
// repeated 8 included; once it is set, SP_Users is no longer written. Mistyped members read as an
// empty text and zeros, with the state still present. A payment time of 5, or an id of 8 that is
// not the local 7, drops the members altogether.
INSTANTIATE_TEST_SUITE_P(
    UserDataText, StarterPackMembers,
    ::testing::Values(
        StarterPackCase{"NeverPaid",
                        "{\"ID\":7,\"UserName\":\"\",\"InRandomMatchQueue\":false,\"InterstitialTurnsCount\":0,"
                        "\"LastPrestitialSeenCount\":1,\"LastPaidDateVersion2\":0,\"SP_Users\":\"8:8:9:\","
                        "\"SP_LastSeen\":0,\"SP_Turns\":3,\"OptedOutOfVirus\":true}",
                        nullptr, true},
        StarterPackCase{"PaymentUnknownAndShownBefore",
                        "{\"ID\":7,\"SP_Users\":\"8:\",\"SP_LastSeen\":9007199254740993,\"SP_Turns\":-2}",
                        "{\"ID\":7,\"UserName\":\"\",\"InRandomMatchQueue\":false,\"InterstitialTurnsCount\":0,"
                        "\"LastPrestitialSeenCount\":1,\"SP_LastSeen\":9007199254740993,\"SP_Turns\":-2}",
                        true},
        StarterPackCase{"MistypedMembersReadAsAbsent",
                        "{\"ID\":7,\"SP_Users\":5,\"SP_LastSeen\":\"1\",\"SP_Turns\":true}",
                        "{\"ID\":7,\"UserName\":\"\",\"InRandomMatchQueue\":false,\"InterstitialTurnsCount\":0,"
                        "\"LastPrestitialSeenCount\":1,\"SP_Users\":\"\",\"SP_LastSeen\":0,\"SP_Turns\":0}",
                        true},
        StarterPackCase{"Paid",
                        "{\"ID\":7,\"LastPaidDateVersion2\":5,\"SP_Users\":\"8:\",\"SP_LastSeen\":0,\"SP_Turns\":3}",
                        "{\"ID\":7,\"UserName\":\"\",\"InRandomMatchQueue\":false,\"InterstitialTurnsCount\":0,"
                        "\"LastPrestitialSeenCount\":1,\"LastPaidDateVersion2\":5}",
                        false},
        StarterPackCase{"AnotherPlayer",
                        "{\"ID\":8,\"LastPaidDateVersion2\":0,\"SP_Users\":\"8:\",\"SP_LastSeen\":0,\"SP_Turns\":3}",
                        "{\"ID\":8,\"UserName\":\"\",\"InRandomMatchQueue\":false,\"InterstitialTurnsCount\":0,"
                        "\"LastPrestitialSeenCount\":1,\"LastPaidDateVersion2\":0}",
                        false}),
    [](const ::testing::TestParamInfo<StarterPackCase>& info) { return std::string(info.param.name); });

// The game server's addresses pointed at a closed local port for one test.
struct RecordTextServerUrl {
    // Each old value is saved before it is overwritten, and copied into a string because the
    // pointer from getenv may not survive a change to the environment. The optional keeps an unset
    // variable apart from one set to an empty text.
    RecordTextServerUrl() {
        for (const char* name : {"CC_SERVER_MAIN_URL", "CC_SERVER_MOBILE_DATA_URL"}) {
            const char* old = std::getenv(name);
            saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            cctest::setEnv(name, "http://127.0.0.1:1/");
        }
    }
    // Restores in the destructor, so the addresses come back even when an ASSERT leaves the test
    // early. A variable that did not exist before is removed rather than set to empty.
    ~RecordTextServerUrl() {
        for (const auto& [name, old] : saved) {
            if (old) {
                cctest::setEnv(name, old->c_str());
            } else {
                cctest::unsetEnv(name);
            }
        }
    }
    // The names can be kept as plain pointers because they are string literals, which live as long
    // as the program; the old values need their own storage.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

// Only a record whose payment time is unknown asks the server whether the player paid, one question
// at a time.
TEST_F(UserDataText, AnUnknownPaymentAsksOnceWhetherThePlayerPaid) {
    // The question goes to a closed local port, never out of the machine.
    const RecordTextServerUrl server;
    // Whether a query is pending is shared by all records, so one left over from an earlier test
    // would make the first check below fail.
    StarterPackState::ForgetPayerQuery();
    UserData neverPaid;
    // A stored 0 is a known answer, never paid, so nothing is asked; the next record lacks the
    // member, and that is what starts the question.
    ASSERT_TRUE(neverPaid.processJSON("{\"ID\":7,\"LastPaidDateVersion2\":0}"));
    EXPECT_FALSE(StarterPackState::IsPayerQueryPending());
    UserData unknown;
    ASSERT_TRUE(unknown.processJSON("{\"ID\":7}"));
    EXPECT_TRUE(StarterPackState::IsPayerQueryPending());
    // Reads again while the question is still open, which must succeed without waiting for an
    // answer. Forgetting the query afterwards must leave the record's own state alone, so the turn
    // count is still 1.
    ASSERT_TRUE(unknown.processJSON("{\"ID\":7,\"SP_Turns\":1}"));
    StarterPackState::ForgetPayerQuery();
    EXPECT_EQ(unknown.GetStarterPackState()->GetTurns(), 1);
}

// One record goes through all the refusals in turn, so its name also shows that no failed read
// left anything behind. 256 is one more than a badge can hold, 1e30 is beyond 64 bits, and
// SP_Turns and SP_LastSeen refuse a bad number although a text or a boolean there is only read as
// absent.
TEST_F(UserDataText, ANumberTheFieldCannotHoldRefusesTheRead) {
    UserData user;
    ASSERT_TRUE(user.processJSON("{\"ID\":7,\"UserName\":\"ann\"}"));
    for (const char* text : {"{\"TurnCounter\":-1}", "{\"GuessCounter\":2.5}", "{\"ID\":-7}",
                             "{\"Badges\":{\"1\":256}}", "{\"TutorialSeenMask\":-1}", "[]", "{\"ID\":",
                             "{\"SP_Turns\":2.5}", "{\"SP_LastSeen\":1e30}"}) {
        EXPECT_FALSE(user.processJSON(text)) << text;
        EXPECT_EQ(user.GetUserName(), "ann") << text;
    }
}

// Revisions grow past 32 bits on a long-lived server; a record naming one used to be refused whole.
TEST_F(UserDataText, RevisionsBeyond32BitsAreReadWhole) {
    // The revision is signed here, unlike in the game record, so the upper value is the largest
    // signed 64-bit number. The name is checked too, to show that the rest of the record was read
    // along with it.
    for (const long long revision : {0x1'8000'0001LL, 0x7FFF'FFFF'FFFF'FFFFLL}) {
        UserData user;
        ASSERT_TRUE(user.processJSON(
            ("{\"revision\":" + std::to_string(revision) + ",\"UserName\":\"ann\"}").c_str()))
            << revision;
        EXPECT_EQ(user.GetRevision(), revision);
        EXPECT_EQ(user.GetUserName(), "ann");
    }
}

// The seconds since the last nudge of this friend, and whether another one is allowed by then.
struct ChallengeNudgeCase {
    const char* name;
    long long since;
    bool allowed;
};

class ChallengeNudges : public UserDataText, public ::testing::WithParamInterface<ChallengeNudgeCase> {};

// Nudges at one time, moves the clock and the server time together, and asks again. Friend 98 was
// not nudged in challenge 4 and must stay allowed, which shows that the wait is kept for each
// friend and not for the whole challenge.
TEST_P(ChallengeNudges, WaitAFullDayPerFriend) {
    UserData user;
    YondelServer::SetClock([] { return 1700000000LL; });
    YondelServer::SetServerTime(1700000000);
    user.NudgedForChallenge(4, "99");
    const long long now = 1700000000 + GetParam().since;
    YondelServer::SetClock([now] { return now; });
    YondelServer::SetServerTime(static_cast<int>(now));
    EXPECT_EQ(user.CanNudgeForChallenge(4, "99"), GetParam().allowed);
    EXPECT_TRUE(user.CanNudgeForChallenge(4, "98"));
}

// The day's limit is inclusive, as with game nudges: 86399 seconds are one too few and 86400 are
// enough.
INSTANTIATE_TEST_SUITE_P(Cases, ChallengeNudges,
                         ::testing::Values(ChallengeNudgeCase{"OneSecondShort", 86399, false},
                                           ChallengeNudgeCase{"AFullDay", 86400, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Setting the Chinese list also makes its native variant count as supported. A later call replaces
// the earlier choice instead of adding to it, so after en_us the Chinese list is no longer
// supported.
TEST_F(UserDataText, SupportedWordListsPairTheChineseLists) {
    UserData user;
    user.SetSupportedWordList("wordlist_zh_cn");
    EXPECT_TRUE(user.IsWordListSupported("wordlist_zh_cn_native"));
    user.SetSupportedWordList("wordlist_en_us");
    EXPECT_FALSE(user.IsWordListSupported("wordlist_zh_cn"));
    EXPECT_TRUE(user.IsWordListSupported("wordlist_en_us"));
}

TEST(MatchmakingDataText, EntriesWriteBackWithTheirDefaults) {
    rapidjson::Document document;
    // The second entry has neither time stamp nor locale and is dropped on reading, while missing
    // retry members are just set to 0. The time stamp 1.9 is cut to 1, and two entries for the
    // same game g may stand side by side.
    ASSERT_TRUE(cocos2d::JsonReader::parse(
        "{\"QueueEntries\":[{\"GameId\":\"g\",\"TimeStamp\":1.9,\"Locale\":\"en_us\"},{\"GameId\":\"h\"},"
        "{\"GameId\":\"g\",\"TimeStamp\":2,\"Locale\":\"de\",\"RetryCount\":3,\"RetryTimeStamp\":4}],"
        "\"AvailableGameId\":\"a\"}",
        document));
    MatchmakingData data;
    ASSERT_TRUE(data.ReadFromObject(document));
    rapidjson::StringBuffer buffer;
    RecordJson::Writer writer(buffer);
    // WriteToJSON adds members to an object that is already open, so the caller has to start and
    // end it; without that the output would not be a complete object.
    writer.StartObject();
    data.WriteToJSON(writer);
    writer.EndObject();
    EXPECT_STREQ(buffer.GetString(),
                 "{\"QueueEntries\":[{\"GameId\":\"g\",\"TimeStamp\":1,\"Locale\":\"en_us\",\"RetryCount\":0,"
                 "\"RetryTimeStamp\":0},{\"GameId\":\"g\",\"TimeStamp\":2,\"Locale\":\"de\",\"RetryCount\":3,"
                 "\"RetryTimeStamp\":4}],\"AvailableGameId\":\"a\"}");
    // Removes one entry, not every entry with that id: two entries named g go in and one remains
    // queued.
    EXPECT_NE(data.RemoveGame("g"), nullptr);
    EXPECT_EQ(data.GetNumQueuedGames(), 1);
    rapidjson::Document empty;
    empty.SetObject();
    // Reading an object without AvailableGameId clears the earlier value a, so an old id cannot
    // outlast the record it came from.
    ASSERT_TRUE(data.ReadFromObject(empty));
    EXPECT_EQ(data.GetAvailableGameId(), "");
}

// A move count and the text whose checksum is expected for it, with the match id abc fixed by the
// test.
struct TurnCase {
    const char* name;
    int moveCount;
    const char* text;
};

class MatchWordChoice : public ::testing::TestWithParam<TurnCase> {};

// The number put before the id is the move count halved and rounded up, so moves 1 and 2 share the
// text 1abc and get the same value, and moves 3 and 4 share 2abc. Changing the rounding would
// split such a pair.
TEST_P(MatchWordChoice, IsTheCrcOfTheTurnNumberAndTheMatchId) {
    MatchData match;
    match.matchId = "abc";
    match.moveCount = GetParam().moveCount;
    EXPECT_EQ(match.getUniqueValueForMatch(), MatchData::Crc32(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchWordChoice,
                         ::testing::Values(TurnCase{"Zero", 0, "0abc"}, TurnCase{"One", 1, "1abc"},
                                           TurnCase{"Two", 2, "1abc"}, TurnCase{"Three", 3, "2abc"},
                                           TurnCase{"Four", 4, "2abc"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The test above compares Crc32 with itself and would pass with any hash; this fixed value ties
// the function to the standard CRC-32.
TEST(MatchDataText, CrcOfZeroAbcIsZlibs) {
    EXPECT_EQ(MatchData::Crc32("0abc"), 0x1b0abf6du);
}

// The text "test" stands for a match whose three tracks the debug model makes; nothing else is read.
TEST(MatchDataText, TheTestTextTakesTheDebugModelsTracks) {
    DebugModel debug;
    // The tracks are made here and again inside processMatchJSON, so the comparison also relies on
    // the debug model giving the same bytes each time for the same arguments, 10 and true for the
    // guess.
    const std::vector<char> drawing = debug.generateDrawTrack();
    const std::vector<char> guess = debug.generateGuessTrack(10, true);
    MatchData match;
    match.processMatchJSON("test");
    // Without this check the drawing comparisons would also pass if the model made nothing and the
    // tracks stayed empty.
    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(match.ownDrawingTrack, std::vector<unsigned char>(drawing.begin(), drawing.end()));
    EXPECT_EQ(match.opponentDrawingTrack, std::vector<unsigned char>(drawing.begin(), drawing.end()));
    EXPECT_EQ(match.opponentGuessTrack, std::vector<unsigned char>(guess.begin(), guess.end()));
    // The game data must equal that of an untouched match, and there are no moves: the special
    // text fills the tracks and nothing else.
    EXPECT_EQ(match.getGameDataJSON(), MatchData().getGameDataJSON());
    EXPECT_TRUE(match.moves.empty());
}

TEST(MatchDataText, StreaksBelowOneReadAsOneAndTheDataObjectPrintsInOrder) {
    MatchData match;
    // Before any data is read the object prints as empty, whereas after reset at the end it prints
    // all its members with their starting values.
    EXPECT_EQ(match.getGameDataJSON(), "{}");
    // A streak of 0 is raised to 1, and the fraction of 3.9 is dropped to give 3.
    match.processMatchJSON("{\"data\":{\"lastStreak\":0,\"currentStreak\":3.9,\"locale\":\"de\"}}");
    EXPECT_EQ(match.lastStreak, 1);
    EXPECT_EQ(match.currentStreak, 3);
    MatchData odd;
    // Both numbers are hard to convert: the first ends up at the minimum of 1, and 1e20, far
    // beyond an int, is held at 2147483647 instead of overflowing.
    odd.processMatchJSON("{\"data\":{\"lastStreak\":-0e340,\"currentStreak\":1e20}}");
    EXPECT_EQ(odd.lastStreak, 1) << "a number the host's reader makes nothing of";
    EXPECT_EQ(odd.currentStreak, 2147483647) << "held at the end of its range";
    // The match held streaks of 1 and 3 and the locale de, so the text below shows that reset puts
    // back 1 and an empty locale rather than keeping what was read.
    match.reset();
    EXPECT_EQ(match.getGameDataJSON(),
              "{\"lastStreak\":1,\"currentStreak\":1,\"playbackSeen\":0,\"guessComplete\":false,\"locale\":\"\"}");
}

}  // namespace
