// The streak ribbon: its image by mode and its number's style by digit count.
#include "game/view/navbar/NavBarRibbon.h"

#include <gtest/gtest.h>

#include <string>

#include "2d/Sprite.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/StyledLabelTTF.h"

namespace {

class NavBarRibbonTest : public BundleUIFixture {};

// One row of the table: the streak to set and the font size expected for it. The name ends up in
// the test's name, so it must be unique and free of spaces.
struct StreakCase {
    const char* name;
    int streak;
    float fontSize;
};

class NavBarRibbonStreakTest : public NavBarRibbonTest, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(NavBarRibbonStreakTest, TheNumberTakesTheStyleOfItsDigitCount) {
    NavBarRibbon* ribbon = NavBarRibbon::create();
    ASSERT_NE(ribbon, nullptr);
    ribbon->setStreak(GetParam().streak);
    StyledLabelTTF* label = ribbon->getStreakLabel();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), std::to_string(GetParam().streak));
    EXPECT_FLOAT_EQ(label->getFontStyle().fontSize, GetParam().fontSize);
}

// One streak for each style. The one-digit 7 belongs to the two-digit style, as there is no
// smaller one in the table; 100 and 1000 are the smallest numbers with three and four digits.
INSTANTIATE_TEST_SUITE_P(
    Streaks, NavBarRibbonStreakTest,
    ::testing::Values(StreakCase{"Seven", 7, StyleSheet::gameboardInfoStreak2Digit.fontSize},
                      StreakCase{"Hundred", 100, StyleSheet::gameboardInfoStreak3Digit.fontSize},
                      StreakCase{"Thousand", 1000, StyleSheet::gameboardInfoStreak4Digit.fontSize}),
    [](const ::testing::TestParamInfo<StreakCase>& info) { return info.param.name; });

TEST_F(NavBarRibbonTest, ANewRibbonShowsTheGameRibbonWithoutANumber) {
    NavBarRibbon* ribbon = NavBarRibbon::create();
    EXPECT_EQ(ribbon->getRibbonFrameName(), "UIAtlas/NavBarRibbon-Game.png");
    EXPECT_TRUE(ribbon->getRibbonSprite()->isVisible());
    EXPECT_FALSE(ribbon->getStreakLabel()->isVisible());
    EXPECT_EQ(ribbon->getContentSize(), ribbon->getRibbonSprite()->getContentSize());
}

TEST_F(NavBarRibbonTest, ZeroHidesTheNumber) {
    NavBarRibbon* ribbon = NavBarRibbon::create();
    // A number is set first, because a new ribbon hides its label anyway and the zero would prove
    // nothing.
    ribbon->setStreak(7);
    ribbon->setStreak(0);
    EXPECT_FALSE(ribbon->getStreakLabel()->isVisible());
}

TEST_F(NavBarRibbonTest, TheDailyGuessModeHidesTheNumberUntilANewStreakIsSet) {
    NavBarRibbon* ribbon = NavBarRibbon::create();
    ribbon->setStreak(12);
    ribbon->setState(6);
    EXPECT_EQ(ribbon->getRibbonFrameName(), "UIAtlas/NavBarRibbon-DailyGuess.png");
    EXPECT_FALSE(ribbon->getStreakLabel()->isVisible());
    // Entering the mode drops the streak of 12 and leaves -1, so going back to state 0 changes the
    // image but has no number to show.
    EXPECT_EQ(ribbon->getStreak(), -1);
    ribbon->setState(0);
    EXPECT_EQ(ribbon->getRibbonFrameName(), "UIAtlas/NavBarRibbon-Game.png");
    EXPECT_FALSE(ribbon->getStreakLabel()->isVisible());
    // The same 12 as before must count as new here and bring the label back.
    ribbon->setStreak(12);
    EXPECT_TRUE(ribbon->getStreakLabel()->isVisible());
}

TEST_F(NavBarRibbonTest, OpacityReachesTheImageAndTheNumber) {
    NavBarRibbon* ribbon = NavBarRibbon::create();
    // The label gets a number first, so the opacity is checked on one that is in use.
    ribbon->setStreak(5);
    ribbon->setOpacity(0);
    EXPECT_EQ(ribbon->getOpacity(), 0);
    EXPECT_EQ(ribbon->getRibbonSprite()->getOpacity(), 0);
    EXPECT_EQ(ribbon->getStreakLabel()->getOpacity(), 0);
}

}  // namespace
