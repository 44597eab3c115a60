/*
 * The streak challenge is played through StreakChallengeManager against a test server: a streak
 * reaches a milestone's target, its reward becomes pending, collecting it pays and opens the next
 * milestone. A test sets the experiment variant and a list of games first and then asks
 * IsChallengeActive, which brings the challenge up to date with them. Results are read from the
 * stored record, the pending reminders, the server's coins and the requests it received. The
 * manager, the configuration table and the reminder settings are shared by the whole process, so
 * TearDown clears them.
 */
#include <gtest/gtest.h>

#include "CurrencyManager.h"
#include "EventManager.h"
#include "GameDataManager.h"
#include "IncrementalFeatureManager.h"
#include "LogoutEvent.h"
#include "ReminderFixture.h"
#include "SCNotifications.h"
#include "StreakChallengeConfig.h"
#include "StreakChallengeData.h"
#include "StreakChallengeManager.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "engine/network/NetworkTestSupport.h"

namespace gametest {
namespace {

using gameserver::FaultKind;

// A new English player on his first install; the reminder of a milestone comes 10 minutes into it.
class StreakChallengeTest : public ReminderTest {
protected:
    void SetUp() override {
        ReminderTest::SetUp();
        // Recording starts before anything else is sent, as RewardRequests counts from what the
        // server has kept.
        server->RecordRequests();
        GameSettings::SetFirstInstall(true);
        // The empty object names no variants, so the challenge falls back on its built-in
        // milestones. Tests that need others write them into _Config.
        Configure(R"({"streak_challenge": {}})");
        rapidjson::Document streak;
        streak.Parse(R"({"start_times_set_1": [600], "messages": {"en_us": ["[DAYS] days to go"]}})");
        SCNotifications::ParseJson(streak);
        AddUsers("{\"" + std::to_string(userA) +
                 "\": {\"UserName\": \"Ann\"}, \"41\": {\"UserName\": \"Al\"}}");
        // The manager keeps its progress in this feature record, so the record has to be loaded
        // and present before a test asks for the manager.
        IncrementalFeatureManager::GetInstance()->LoadLocalFeature();
        ASSERT_TRUE(AwaitIdle());
        ASSERT_NE(IncrementalFeatureManager::GetInstance()->FindLocalRecord<StreakChallengeData>(), nullptr);
    }

    void TearDown() override {
        // Asking with false does not create a manager, so a test that ended without one is not
        // given a new one just to clear it.
        if (StreakChallengeManager* manager = StreakChallengeManager::GetInstance(false)) manager->Clear();
        // Some tests put their own milestones into this static table, which would otherwise still
        // apply to the tests after them.
        StreakChallengeConfig::_Config.clear();
        SCNotifications::Clear();
        ReminderTest::TearDown();
    }

    // Creates the manager when there is none. A logout destroys it, so tests call this each time
    // and keep no pointer.
    static StreakChallengeManager* Manager() { return StreakChallengeManager::GetInstance(true); }

    // A your-turn game with that streak, in place of the list before.
    void BestStreak(int streak) { AddGames({{"a:g" + std::to_string(streak), 41, true, streak}}); }

    // The record as the player's feature blob stores it.
    static std::string Stored() {
        auto* record = IncrementalFeatureManager::GetInstance()->FindLocalRecord<StreakChallengeData>();
        if (record == nullptr) return "";
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        // WriteToJSON adds only the members, so the braces around them have to be written here.
        writer.StartObject();
        record->WriteToJSON(writer);
        writer.EndObject();
        return buffer.GetString();
    }

    // Builds the text that Stored is compared with, so the members must stand in the order in
    // which the record writes them. States and times go in as they are, already separated by
    // commas. In these tests state 0 is a milestone not reached, 1 a reward waiting to be
    // collected and 3 one that is done with.
    static std::string Record(long long started, unsigned best, const std::string& states,
                              const std::string& times) {
        return "{\"StartedTime\":" + std::to_string(started) + ",\"MaxStreak\":" + std::to_string(best) +
               ",\"ExperimentVariant\":2,\"RewardedState\":[" + states + "],\"MilestoneStartedTimes\":[" +
               times + "]}";
    }

    // Every grant settled, resends included.
    static void Settle() {
        // The assertion leaves only this helper when it fails; the calling test records the
        // failure and runs on.
        ASSERT_TRUE(
            cctest::pumpUntil([] { return !CurrencyManager::GetInstance()->HasCallsOut(); }, 60 * 120));
    }

    // Counts the requests that arrived, so a grant that had to be sent again counts more than
    // once.
    int RewardRequests() {
        int count = 0;
        for (const auto& received : server->GetReceived())
            count += received.target.find("mobile_controller/reward?") != std::string::npos ? 1 : 0;
        return count;
    }

    const std::string t = std::to_string(T);
};

TEST_F(StreakChallengeTest, ANewEnglishPlayerInVariantTwoStartsTheBuiltInChallengeWithItsReminder) {
    SetVariant(ExperimentManager::KD_STREAK_REWARD, 2);
    EXPECT_TRUE(Manager()->IsChallengeActive());
    EXPECT_EQ(Manager()->GetNoOfMilestones(), 3);
    // The built-in milestones ask for streaks of 10, 15 and 20 and pay 50, 100 and 200 coins, with
    // half an hour for each.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Manager()->GetMilestoneTarget(i), 10 + 5 * i);
        EXPECT_EQ(Manager()->GetMilestoneRewardAmount(i), 50 << i);
        EXPECT_EQ(Manager()->GetMilestoneDurationInSeconds(i), 1800);
    }
    EXPECT_EQ(Manager()->GetCurrentMilestoneIndex(), 0);
    // The start fills in T for all three milestones although only the first is running. A later
    // one gets its real time when it opens.
    EXPECT_EQ(Stored(), Record(T, 0, "0,0,0", t + "," + t + "," + t));
    ASSERT_EQ(PendingNames("sc_tc_"), std::vector<std::string>{"sc_tc_0_0"});
    EXPECT_EQ(PendingNamed("sc_tc_0_0")->fireTime, T + 600);
    // The whole window of 1800 seconds is shorter than a day, so the placeholder becomes 0.
    EXPECT_EQ(PendingNamed("sc_tc_0_0")->body, "0 days to go");
}

// A challenge needs the right variant, a first install and an English device; a case breaks one of
// the three.
struct NoChallengeCase {
    const char* name;
    int variant;
    bool firstInstall;
    const char* language;
};

class NoStreakChallengeTest : public StreakChallengeTest,
                              public ::testing::WithParamInterface<NoChallengeCase> {};

TEST_P(NoStreakChallengeTest, NothingStartsAndTheRecordStaysEmpty) {
    const NoChallengeCase& c = GetParam();
    // Set before the first call to Manager(), so that the challenge already sees this language
    // when it decides whether to start.
    ScopedEnv language("LANG", c.language);
    SetVariant(ExperimentManager::KD_STREAK_REWARD, c.variant);
    GameSettings::SetFirstInstall(c.firstInstall);
    EXPECT_FALSE(Manager()->IsChallengeActive());
    // The record exists all the same, with zeros and empty lists: an attempt that is turned down
    // must not leave the variant or a start time in it.
    EXPECT_EQ(Stored(), R"({"StartedTime":0,"MaxStreak":0,"ExperimentVariant":0,"RewardedState":[],)"
                        R"("MilestoneStartedTimes":[]})");
    EXPECT_EQ(PendingNames("sc_tc_"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Offers, NoStreakChallengeTest,
                         ::testing::Values(NoChallengeCase{"VariantZero", 0, true, "en_US.UTF-8"},
                                           NoChallengeCase{"VariantOne", 1, true, "en_US.UTF-8"},
                                           NoChallengeCase{"VariantFour", 4, true, "en_US.UTF-8"},
                                           NoChallengeCase{"LaterInstall", 2, false, "en_US.UTF-8"},
                                           NoChallengeCase{"GermanDevice", 2, true, "de_DE.UTF-8"}),
                         [](const ::testing::TestParamInfo<NoChallengeCase>& info) {
                             return info.param.name;
                         });

// A streak of 12 made before the challenge began counts at once: it is past 10, so milestone 0
// goes to state 1, while milestone 1 at 15 stays at 0.
TEST_F(StreakChallengeTest, AStreakAlreadyPastTheFirstTargetMakesItsRewardPendingAtOnce) {
    SetVariant(ExperimentManager::KD_STREAK_REWARD, 2);
    BestStreak(12);
    EXPECT_TRUE(Manager()->IsChallengeActive());
    EXPECT_TRUE(Manager()->IsPendingReward());
    EXPECT_EQ(Stored(), Record(T, 12, "1,0,0", t + "," + t + "," + t));
}

// Milestone 1 (15) opens when 0 is collected; its window passes at a best streak of 12.
TEST_F(StreakChallengeTest, AMilestoneThatLapsesEndsTheChallengeForGood) {
    SetVariant(ExperimentManager::KD_STREAK_REWARD, 2);
    BestStreak(12);
    ASSERT_TRUE(Manager()->IsChallengeActive());
    EXPECT_EQ(Manager()->GrantAllPendingRewards(), 50);
    // One second more than the 1800 the milestone allows.
    deviceNow += 1801;
    EXPECT_FALSE(Manager()->IsChallengeActive());
    // A streak of 19 would have met the target of 15, but the window has closed and the challenge
    // does not come back.
    BestStreak(19);
    EXPECT_FALSE(Manager()->IsChallengeActive());
    EXPECT_FALSE(Manager()->IsPendingReward());
    const std::string opened = std::to_string(T);
    // The best streak still rises to 19 after the end, while the states stay as they were.
    // Milestone 1 was opened at T, as the clock had not moved when the first reward was collected.
    EXPECT_EQ(Stored(), Record(T, 19, "3,0,0", t + "," + opened + "," + t));
}

struct GrantFaultCase {
    const char* name;
    FaultKind kind;
};

class StreakGrantFaultTest : public StreakChallengeTest,
                             public ::testing::WithParamInterface<GrantFaultCase> {};

// Milestone 0 is collected without fault; milestone 1's 100 coins go astray on the way.
TEST_P(StreakGrantFaultTest, ACollectedRewardIsPaidOnceAndTheNextMilestoneOpensThen) {
    SetVariant(ExperimentManager::KD_STREAK_REWARD, 2);
    // Reaches the targets of milestones 0 and 1 together, yet the first collection pays 50 and not
    // 150: rewards come one milestone at a time.
    BestStreak(15);
    ASSERT_TRUE(Manager()->IsChallengeActive());
    ASSERT_EQ(Manager()->GrantAllPendingRewards(), 50);
    ASSERT_TRUE(AwaitIdle());
    // The minute sets the opening of milestone 2, at T + 60, apart from that of milestone 1 at T.
    deviceNow += 60;
    ASSERT_TRUE(Manager()->IsChallengeActive());
    ASSERT_TRUE(Manager()->IsPendingReward());
    // Armed only now, after the first grant has settled, so that the fault strikes the request for
    // the 100 coins.
    Arm(GetParam().kind, "mobile_controller/reward", "");
    // The amount is returned at once, before the disturbed request has been settled, so it does
    // not tell whether the server has paid.
    EXPECT_EQ(Manager()->GrantAllPendingRewards(), 100);
    Settle();
    ASSERT_TRUE(AwaitIdle());
    // The server and the client must both arrive at 50 + 100. Paying a resent request a second
    // time would give 250, losing it 50.
    EXPECT_EQ(ServerCoins(), 150);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 150);
    EXPECT_EQ(Manager()->GetCurrentMilestoneIndex(), 2);
    const std::string opened = std::to_string(T + 60);
    EXPECT_EQ(Stored(), Record(T, 15, "3,3,0", t + "," + std::to_string(T) + "," + opened));
    // The reminder for milestone 2 has the name the first one had, so there is still one pending,
    // now ten minutes after the new opening.
    ASSERT_EQ(PendingNames("sc_tc_"), std::vector<std::string>{"sc_tc_0_0"});
    EXPECT_EQ(PendingNamed("sc_tc_0_0")->fireTime, T + 60 + 600);

    const int requests = RewardRequests();
    // Milestone 2 asks for 20 and the best streak is 15, so nothing is due; collecting again must
    // not even send a request.
    EXPECT_EQ(Manager()->GrantAllPendingRewards(), 0);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(RewardRequests(), requests);
}

// The faults differ in what the server has done by the time the client notices: with
// CarryOutThenDropReply the coins are already paid and only the answer is lost, so the resend must
// not pay again.
INSTANTIATE_TEST_SUITE_P(
    Faults, StreakGrantFaultTest,
    ::testing::Values(GrantFaultCase{"Dropped", FaultKind::DropReply},
                      GrantFaultCase{"CarriedOutThenDropped", FaultKind::CarryOutThenDropReply},
                      GrantFaultCase{"ServerError", FaultKind::ServerError},
                      GrantFaultCase{"Truncated", FaultKind::TruncateBody}),
    [](const ::testing::TestParamInfo<GrantFaultCase>& info) { return info.param.name; });

// The milestones carry the rewards the server's configuration gives variant 2, which is what the
// server pays for: 50 and 100 coins, then a bomb.
TEST_F(StreakChallengeTest, CollectingTheLastRewardFinishesTheChallenge) {
    StreakChallengeConfig::_Config[2] = SCConfigData{2, {10, 15, 20}, {"50C", "100C", "1B"}, {"30M", "30M", "30M"}};
    SetVariant(ExperimentManager::KD_STREAK_REWARD, 2);
    BestStreak(20);
    // A streak of 20 covers all three targets. Each round of the loop collects what is pending,
    // and the loop ends because collecting the last reward makes the challenge inactive.
    int granted = 0;
    while (Manager()->IsChallengeActive()) granted += Manager()->GrantAllPendingRewards();
    ASSERT_TRUE(AwaitIdle());
    // The sum mixes kinds, 50 + 100 coins + 1 bomb, which is why the server's coins stop at 150.
    EXPECT_EQ(granted, 151) << "50 and 100 coins, and 1 bomb";
    EXPECT_EQ(ServerCoins(), 150);
    EXPECT_TRUE(Manager()->IsFinished());
    // With no milestone left the index is -1, and the target is a number that no streak in these
    // tests comes near.
    EXPECT_EQ(Manager()->GetCurrentMilestoneIndex(), -1);
    EXPECT_EQ(Manager()->GetCurrentMilestoneTarget(), 999999);
}

// Progress is a high-water mark: a streak that falls back lowers nothing.
TEST_F(StreakChallengeTest, AFallingStreakKeepsTheBestSeen) {
    SetVariant(ExperimentManager::KD_STREAK_REWARD, 2);
    BestStreak(7);
    // This call takes the 7 into the record. Without it the second list would replace the first
    // before the challenge had seen it.
    ASSERT_TRUE(Manager()->IsChallengeActive());
    BestStreak(1);
    EXPECT_EQ(Manager()->GetCurrentProgress(true), 7u);
}

struct DurationCase {
    const char* name;
    const char* duration;
    int seconds;
};

class StreakDurationTest : public StreakChallengeTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(StreakDurationTest, TheUnitLetterScalesTheCount) {
    StreakChallengeConfig::_Config[2] = SCConfigData{2, {10}, {"5B"}, {GetParam().duration}};
    SetVariant(ExperimentManager::KD_STREAK_REWARD, 2);
    // Called for its effect: the challenge takes up the variant's milestones. The answer is not
    // checked, because the case with an empty duration has a window of 0 seconds.
    Manager()->IsChallengeActive();
    EXPECT_EQ(Manager()->GetMilestoneDurationInSeconds(0), GetParam().seconds);
    EXPECT_EQ(Manager()->GetMilestoneRewardAmount(0), 5);
}

// A count without a letter means days, so "2" and "2D" both give 2 * 86400 = 172800. An empty text
// gives 0.
INSTANTIATE_TEST_SUITE_P(Durations, StreakDurationTest,
                         ::testing::Values(DurationCase{"Days", "2", 172800},
                                           DurationCase{"DaysLetter", "2D", 172800},
                                           DurationCase{"Seconds", "90S", 90}, DurationCase{"Empty", "", 0}),
                         [](const ::testing::TestParamInfo<DurationCase>& info) { return info.param.name; });

// A reward of no known kind would stay pending for ever: collecting finishes it and grants nothing.
TEST_F(StreakChallengeTest, ARewardOfAnUnknownKindIsFinishedGrantingNothing) {
    // Two ways for a reward to be unusable: a count far above 2147483647, the largest 32-bit int,
    // and a letter that stands for no kind of reward.
    StreakChallengeConfig::_Config[2] = SCConfigData{2, {5, 10}, {"99999999999C", "3X"}, {"1H", "1H"}};
    SetVariant(ExperimentManager::KD_STREAK_REWARD, 2);
    // Past both targets, 5 and 10, so each of the two rewards becomes pending in its turn.
    BestStreak(12);
    ASSERT_TRUE(Manager()->IsChallengeActive());
    EXPECT_EQ(Manager()->GrantAllPendingRewards(), 0);
    ASSERT_TRUE(Manager()->IsChallengeActive());
    EXPECT_EQ(Manager()->GrantAllPendingRewards(), 0);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_TRUE(Manager()->IsFinished());
    // Nothing may be asked of the server for such rewards, not even a grant of zero.
    EXPECT_EQ(RewardRequests(), 0);
    EXPECT_EQ(ServerCoins(), 0);
}

// The manager listens for the logout it goes away on; the next player gets a manager of his own.
TEST_F(StreakChallengeTest, ALogoutDestroysTheManagerFromItsOwnHandler) {
    SetVariant(ExperimentManager::KD_STREAK_REWARD, 2);
    ASSERT_TRUE(Manager()->IsChallengeActive());
    LogoutEvent logout;
    // The manager is destroyed while this event is being delivered, by a handler of its own, so
    // the delivery must not touch it afterwards.
    EventManager::GetInstance()->FireEvent(&logout);
    EXPECT_EQ(StreakChallengeManager::GetInstance(false), nullptr);
    // A second logout must find no listener left over from the manager that is gone.
    EventManager::GetInstance()->FireEvent(&logout);
    // Manager() creates a fresh one here, and it starts without a current milestone.
    EXPECT_EQ(Manager()->GetCurrentMilestoneIndex(), -1);
}

// Streaks of a regular and of a random game that wait for the player at the same time, and which
// of the two should open.
struct BestGameCase {
    const char* name;
    int regularStreak;
    int randomStreak;
    bool randomOpens;
};

class StreakBestGameTest : public StreakChallengeTest, public ::testing::WithParamInterface<BestGameCase> {
protected:
    void TearDown() override {
        // StartGameWithMaxStreak leaves a game active in one of the two game managers, so both are
        // reset before the common clean-up.
        VirusGameManager::GetInstance()->Reset();
        GameDataManager::GetInstance()->SetActiveGameID("");
        StreakChallengeTest::TearDown();
    }
    // A random game where the local player is to guess, with that streak, against another opponent
    // than the regular game's (a random game against a regular opponent leaves the list).
    std::string AddRandomGame(int streak) {
        // The opponent's id, 42, is the first part of the key and stands again in the list and in
        // the game's players. The local player is second among them, matching CurrentPlayer 2,
        // which makes it his turn.
        const std::string key = "42:game_best";
        rapidjson::Document login;
        login.Parse(("{\"vgamelist\":{\"revision\":0,\"value\":[{\"ID\":\"" + key +
                     "\",\"OpponentID\":42,\"CreationTime\":" + t + "}]},\"vgames\":{\"" + key +
                     "\":{\"GameType\":1,\"GameStartingType\":1,\"CurrentPlayer\":2,\"CurrentStreak\":" +
                     std::to_string(streak) + ",\"CreationTime\":" + t + ",\"LastMoveTime\":" + t +
                     ",\"Players\":[{\"UserID\":42,\"DrawingKey\":\"42:drawing_best\"},{\"UserID\":" +
                     std::to_string(userA) + "}]}}}")
                        .c_str());
        // The list comes first and names the game; the second call then reads that game's data
        // from the same document.
        VirusGameManager::GetInstance()->LoadVGameList(userA, &login);
        // An EXPECT and not an ASSERT, because GoogleTest's fatal assertions return without a
        // value and do not compile in a function that returns a string.
        EXPECT_TRUE(VirusGameManager::GetInstance()->LoadVGameData(login));
        return key;
    }
};

// Playing the best streak opens the your-turn game with the longest one; on a tie the regular game.
TEST_P(StreakBestGameTest, TheGameWithTheLongerStreakOpensTheRegularOneOnATie) {
    AddGames({{"a:regular", 41, true, GetParam().regularStreak}});
    const std::string random = AddRandomGame(GetParam().randomStreak);
    GameData* best = StreakChallengeManager::GetGameDataWithMaxStreak();
    ASSERT_NE(best, nullptr);
    // The choice is checked apart from the start below, so a failure shows whether the wrong game
    // was chosen or the right one was not opened.
    EXPECT_EQ(best->GetGameKey(), GetParam().randomOpens ? random : "a:regular");
    StreakChallengeManager::StartGameWithMaxStreak();
    // The two kinds of game have managers of their own, each with its own active game, so the one
    // to ask depends on the case.
    if (GetParam().randomOpens) {
        ASSERT_NE(VirusGameManager::GetInstance()->GetActiveVGameData(), nullptr);
        EXPECT_EQ(VirusGameManager::GetInstance()->GetActiveVGameData()->GetGameKey(), random);
    } else {
        ASSERT_NE(GameDataManager::GetInstance()->GetActiveGameData(), nullptr);
        EXPECT_EQ(GameDataManager::GetInstance()->GetActiveGameData()->GetGameKey(), "a:regular");
    }
}

// Both directions are covered besides the tie: 8 against 7 opens the random game, 9 against 8 the
// regular one, so neither kind wins merely by being looked at first.
INSTANTIATE_TEST_SUITE_P(Streaks, StreakBestGameTest,
                         ::testing::Values(BestGameCase{"BothSeven", 7, 7, false},
                                           BestGameCase{"RandomLonger", 7, 8, true},
                                           BestGameCase{"RegularLonger", 9, 8, false}),
                         [](const ::testing::TestParamInfo<BestGameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
