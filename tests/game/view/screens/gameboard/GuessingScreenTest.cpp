// The guessing board on a running portrait scene: what a new guess lays out, and how its popups pause
// and hand back the turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardFixture.h"
#include "game/model/gameboard/FakeGameboardController.h"
#include "game/view/screens/gameboard/GuessingControls.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "game/view/screens/gameboard/guessing/GameboardGuessingScreen.h"

namespace {

class GuessingScreenTest : public boardtest::BoardFixture {
protected:
    void SetUp() override {
        boardtest::BoardFixture::SetUp();
        fake = new gameboard_test::FakeGameboardController(GameboardModel::STATE_GUESSING, &trace);
        gameboard->setController(GameboardModel::STATE_GUESSING, fake);
        gameboard->setState(GameboardModel::STATE_GUESSING, false, false);
        gameboard->setWord("CAT");
        gameboard->setCategory("Space");
        screen = GameboardGuessingScreen::create();
        ASSERT_NE(screen, nullptr);
        scene->addChild(screen);
        screen->screenWillAppear();
        screen->screenDidAppear();
        tick();
    }
    void TearDown() override {
        gameboard->setState(GameboardModel::STATE_NONE, false, false);
        boardtest::BoardFixture::TearDown();
    }

    std::vector<std::string> trace;
    gameboard_test::FakeGameboardController* fake = nullptr;
    GameboardGuessingScreen* screen = nullptr;
};

TEST_F(GuessingScreenTest, ANewGuessWaitsPausedWithTheRackForTheWordAndTheCategoryHidden) {
    EXPECT_EQ(screen->getTileRack()->getLetterCount(), 3);
    EXPECT_FALSE(screen->getControls()->isVisible());
    EXPECT_TRUE(fake->isPaused());
    cocos2d::Node* label = canvas()->getChildByName("specialCategoryLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());
    screen->OnTapToStart();
    EXPECT_TRUE(screen->getControls()->isVisible());
    EXPECT_TRUE(label->isVisible());
}

TEST_F(GuessingScreenTest, ClosingAPopupUnpausesAndOnlyAConfirmedGiveUpTurnsTheBarOff) {
    fake->setPause(false);
    screen->showGiveUpPopup();
    EXPECT_NE(screen->getChildByName("giveuppopup"), nullptr);
    EXPECT_TRUE(fake->isPaused());
    screen->OnPopupClosed(nullptr);
    EXPECT_FALSE(fake->isPaused());
    EXPECT_TRUE(screen->getControls()->isInteractive());
    screen->OnPopupClosed(screen);
    EXPECT_FALSE(screen->getControls()->isInteractive());
}

}  // namespace

namespace {

struct TearCase {
    const char* name;
    bool success;
    cocos2d::Color3B cover;
};

class PageTearTest : public GuessingScreenTest, public ::testing::WithParamInterface<TearCase> {};

// On a portrait phone (W < 0.75 H) the tear starts at 0.75 W on the top edge and walks to the bottom
// right in 100 steps of 0.01 s; its cover shows the result's colour; the result scene comes after 1 s.
TEST_P(PageTearTest, WalksFromThreeQuartersAcrossForOneSecondUnderTheResultColour) {
    const TearCase& c = GetParam();
    fake->setPause(false);
    if (c.success) {
        screen->showSuccess();
    } else {
        screen->showFail();
    }
    cocos2d::Node* tear = screen->getChildByName("pgtear");
    ASSERT_NE(tear, nullptr);
    EXPECT_FLOAT_EQ(tear->getPositionX(), 240);
    EXPECT_FLOAT_EQ(tear->getPositionY(), 568);
    tick();
    const cocos2d::Color3B covered = pixelAt(5, 560);
    EXPECT_EQ(covered, c.cover);
    // Half way: 50 steps of (W/100, -H/100); the step being run adds at most one more.
    frames(29);
    EXPECT_NEAR(tear->getPositionX(), 240 + 160, 3.2f + 0.5f);
    EXPECT_NEAR(tear->getPositionY(), 568 - 284, 5.68f + 0.5f);
    frames(25);
    EXPECT_NE(cocos2d::Director::getInstance()->getRunningScene()->getTag(), GameboardGuessingScreen::kResultSceneTag);
    frames(12);
    EXPECT_EQ(cocos2d::Director::getInstance()->getRunningScene()->getTag(), GameboardGuessingScreen::kResultSceneTag);
    EXPECT_EQ(screen->getChildByName("pgtear"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Results, PageTearTest,
                         ::testing::Values(TearCase{"Success", true, cocos2d::Color3B(253, 164, 63)},
                                           TearCase{"Failure", false, cocos2d::Color3B(171, 171, 171)}),
                         [](const ::testing::TestParamInfo<TearCase>& info) { return std::string(info.param.name); });

}  // namespace
