/*
 * Checks the settings that GameConstants shares across the whole process through static getters
 * and setters. One test reads the values that hold before any configuration, another drives
 * setters that do more than store their argument, and the last asks for tips against the clock.
 * Each test starts from the defaults and restores them when it ends, so no value leaks into the
 * next.
 */
#include "GameConstants.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

class GameConstantsTest : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::ResetToDefaults(); }
    void TearDown() override { GameConstants::ResetToDefaults(); }
};

}  // namespace

TEST_F(GameConstantsTest, DefaultsHoldBeforeAnyConfiguration) {
    EXPECT_EQ(GameConstants::GetMaxNumGamesLimit(), 50u);
    EXPECT_EQ(GameConstants::GetInkMaxSize(), 64);
    EXPECT_FALSE(GameConstants::GetVirality());
    EXPECT_FALSE(GameConstants::GetEnableRatingPrompt());
    EXPECT_TRUE(GameConstants::GetEnableW2ECategory());
    EXPECT_EQ(GameConstants::GetMaxNumSuggestedPlayers(), 3u);
    EXPECT_EQ(GameConstants::GetNumGamesBeforeHidingSuggestedPlayers(), 10u);
    EXPECT_EQ(GameConstants::GetTurnsBetweenRatingPrompts(), 10);
    EXPECT_EQ(GameConstants::GetMaxCountRatingPromptSurface(), 2);
    EXPECT_EQ(GameConstants::GetPulseRate(), 120);
    EXPECT_EQ(GameConstants::GetViralGameCreationStreakLimit(), 2);
    EXPECT_FLOAT_EQ(GameConstants::GetViralGamesCountPercentageInAg(), 1.0f);
    EXPECT_EQ(GameConstants::GetViralGameCreationCooldown(), 60);
    EXPECT_TRUE(GameConstants::IsRestrictedViralGameCreationToRandomMatchOnly());
    EXPECT_EQ(GameConstants::GetLoginOptionsClientIds(), "");
    EXPECT_EQ(GameConstants::GetDefaultUnsetBombvalue(), -99);
    EXPECT_EQ(GameConstants::GetChatThrottlingTime(), 86400);
    EXPECT_EQ(GameConstants::GetA2UNudgeNotificationInterval(), 2592000);
}

TEST_F(GameConstantsTest, SettersWithRulesOfTheirOwn) {
    GameConstants::SetInkMaxSize(0);
    EXPECT_EQ(GameConstants::GetInkMaxSize(), 64);
    GameConstants::SetInkMaxSize(-3);
    EXPECT_EQ(GameConstants::GetInkMaxSize(), 64);
    GameConstants::SetInkMaxSize(128);
    EXPECT_EQ(GameConstants::GetInkMaxSize(), 128);

    // The start time also becomes the end time here, as no end was set.
    GameConstants::SetQuestStartTime(100);
    EXPECT_EQ(GameConstants::GetQuestEndTime(), 100);
    // Both names share one value: 3 written through the plain name is read through _V2, and 4 goes
    // the other way.
    GameConstants::SetMinGussesForQuestEnable(3);
    EXPECT_EQ(GameConstants::GetMinGussesForQuestEnable_V2(), 3);
    GameConstants::SetMinGussesForQuestEnable_V2(4);
    EXPECT_EQ(GameConstants::GetMinGussesForQuestEnable(), 4);

    GameConstants::EnableQuestOnOS("ios");
    EXPECT_TRUE(GameConstants::IsQuestEnabledOnOS("ios"));
    EXPECT_FALSE(GameConstants::IsQuestEnabledOnOS("android"));
    // Enabling an unlisted name must not switch Android on, although asking about such a name
    // reads the Android switch.
    GameConstants::EnableQuestOnOS("windows");
    EXPECT_FALSE(GameConstants::IsQuestEnabledOnOS("android"));
    GameConstants::EnableQuestOnOS("android");
    EXPECT_TRUE(GameConstants::IsQuestEnabledOnOS("android"));
    // Any other platform reads the Android switch.
    EXPECT_TRUE(GameConstants::IsQuestEnabledOnOS("unknown"));
}

TEST_F(GameConstantsTest, TipsAreChosenByTheSecond) {
    // The clock is read around both calls. If the second changed in between, the tips may differ,
    // so they are compared only when the readings match.
    const std::time_t before = std::time(nullptr);
    const std::string first = GameConstants::GetNextTip();
    const std::string second = GameConstants::GetNextTip();
    const std::time_t after = std::time(nullptr);
    EXPECT_FALSE(first.empty());
    if (before == after) {
        EXPECT_EQ(first, second);
    }
}
