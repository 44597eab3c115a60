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
