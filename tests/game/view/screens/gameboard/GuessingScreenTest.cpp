// The guessing board on the windows the game opens: what a new guess lays out, how its popups pause
// and hand back the turn, and the page tear into the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "BuyBomb.h"
#include "game/model/gameboard/FakeGameboardController.h"
#include "game/ui/YesNoPopup.h"
#include "game/view/screens/gameboard/GuessingControls.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "game/view/screens/gameboard/guessing/GameboardGuessingScreen.h"

namespace {

class GuessingScreenTest : public boardtest::BoardFixture {
protected:
    void SetUp() override {
        boardtest::BoardFixture::SetUp();
        openBoard();
    }
    void openBoard() {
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

cocos2d::Vec2 CentreOfNode(const cocos2d::Node* node) {
    const cocos2d::Size size = node->getContentSize();
    return (node->convertToWorldSpace(cocos2d::Vec2::ZERO) +
            node->convertToWorldSpace(cocos2d::Vec2(size.width, size.height))) /
           2;
}

cocos2d::Rect WorldBoxOf(const cocos2d::Node* node) {
    const cocos2d::Size size = node->getContentSize();
    const cocos2d::Vec2 a = node->convertToWorldSpace(cocos2d::Vec2::ZERO);
    const cocos2d::Vec2 b = node->convertToWorldSpace(cocos2d::Vec2(size.width, size.height));
    return cocos2d::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The out-of-bombs popup over the guessing board on each window the game opens, set up as its launch
// sets it up.
class OutOfBombsPopupTest : public GuessingScreenTest, public ::testing::WithParamInterface<viewtest::Window> {
protected:
    viewtest::Window boardWindow() const override { return GetParam(); }
    void SetUp() override {
        GuessingScreenTest::SetUp();
        fake->setPause(false);
        screen->showBuyBombPopup();
        for (cocos2d::Node* child : screen->getChildren())
            if (auto* found = dynamic_cast<BuyBomb*>(child)) popup = found;
        ASSERT_NE(popup, nullptr);
        // Held by the test too, so it can be looked at once it has left the screen.
        popup->retain();
        frames(12);
    }
    void TearDown() override {
        if (popup != nullptr) popup->release();
        gameboard->setReturningFromShop(false);
        GuessingScreenTest::TearDown();
    }
    cocos2d::Node* Button(bool yes) const {
        return yes ? popup->getPopupBuilder()->GetYesButton() : popup->getPopupBuilder()->GetNoButton();
    }

    BuyBomb* popup = nullptr;
};

// Out of bombs, yes: the board hears the popup close first (unpaused), then the bomb shop opens with the
// board marked to resume when the player comes back. Both buttons lie inside the window.
TEST_P(OutOfBombsPopupTest, YesHandsBackTheBoardThenOpensTheBombShopToResume) {
    EXPECT_EQ(popup->getLocalZOrder(), GameboardGuessingScreen::kPopupZOrder);
    EXPECT_TRUE(fake->isPaused());
    const cocos2d::Rect window(origin, view);
    for (bool yes : {false, true}) {
        const cocos2d::Rect box = WorldBoxOf(Button(yes));
        EXPECT_TRUE(window.containsPoint(box.origin) &&
                    window.containsPoint(cocos2d::Vec2(box.getMaxX(), box.getMaxY())))
            << (yes ? "yes " : "no ") << box.origin.x << "," << box.origin.y << " " << box.size.width << "x"
            << box.size.height;
    }
    tapAt(CentreOfNode(Button(true)));
    // Told after the shop opened, the board would have been no longer current and kept its pause.
    EXPECT_FALSE(fake->isPaused()) << "the popup's close comes before the shop";
    EXPECT_TRUE(gameboard->getReturningFromShop());
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_BOMB_SHOP);
    EXPECT_EQ(popup->getParent(), nullptr);
}

// No hands the board back at once; the card zooms away in a tenth of a second and the board stays.
TEST_P(OutOfBombsPopupTest, NoHandsBackTheBoardAtOnceAndZoomsAway) {
    tapAt(CentreOfNode(Button(false)));
    EXPECT_FALSE(fake->isPaused());
    EXPECT_EQ(popup->getParent(), screen) << "still zooming away";
    frames(9);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_GUESSING);
    EXPECT_FALSE(gameboard->getReturningFromShop());
}

INSTANTIATE_TEST_SUITE_P(Sizes, OutOfBombsPopupTest, ::testing::ValuesIn(viewtest::LaunchWindows()),
                         [](const ::testing::TestParamInfo<viewtest::Window>& info) {
                             return viewtest::WindowName(info.param);
                         });

}  // namespace

namespace {

struct TearCase {
    const char* name;
    viewtest::Window window;
    bool success;
    cocos2d::Color3B cover;
};

class PageTearTest : public GuessingScreenTest, public ::testing::WithParamInterface<TearCase> {
protected:
    viewtest::Window boardWindow() const override { return GetParam().window; }
};

// On a landscape window (W >= 0.75 H) the tear starts half across the visible part on its top edge and
// walks to its bottom right in 100 steps of 0.01 s; its cover shows the result's colour over the top
// left corner; the result scene comes after 1 s.
TEST_P(PageTearTest, WalksFromHalfAcrossTheTopEdgeForOneSecondUnderTheResultColour) {
    drawFramesSeen();
    const TearCase& c = GetParam();
    fake->setPause(false);
    if (c.success) {
        screen->showSuccess();
    } else {
        screen->showFail();
    }
    cocos2d::Node* tear = screen->getChildByName("pgtear");
    ASSERT_NE(tear, nullptr);
    const cocos2d::Vec2 spot = origin + cocos2d::Vec2(view.width / 2, view.height);
    EXPECT_NEAR(tear->getPositionX(), spot.x, 0.1f);
    EXPECT_NEAR(tear->getPositionY(), spot.y, 0.1f);
    tick();
    EXPECT_EQ(pixelAt(origin.x + 5, origin.y + view.height - 5), c.cover);
    // Half way: 50 steps of (W/100, -H/100); the step being run adds at most one more.
    frames(29);
    EXPECT_NEAR(tear->getPositionX(), spot.x + view.width / 2, view.width / 100 + 0.5f);
    EXPECT_NEAR(tear->getPositionY(), spot.y - view.height / 2, view.height / 100 + 0.5f);
    frames(25);
    EXPECT_NE(cocos2d::Director::getInstance()->getRunningScene()->getTag(),
              GameboardGuessingScreen::kResultSceneTag);
    frames(12);
    EXPECT_EQ(cocos2d::Director::getInstance()->getRunningScene()->getTag(),
              GameboardGuessingScreen::kResultSceneTag);
    EXPECT_EQ(screen->getChildByName("pgtear"), nullptr);
}

const cocos2d::Color3B kSuccess(253, 164, 63), kFailure(171, 171, 171);

INSTANTIATE_TEST_SUITE_P(Results, PageTearTest,
                         ::testing::Values(TearCase{"Success480x320", {480, 320}, true, kSuccess},
                                           TearCase{"Failure480x320", {480, 320}, false, kFailure},
                                           TearCase{"Failure960x640", {960, 640}, false, kFailure},
                                           TearCase{"Success1136x640", {1136, 640}, true, kSuccess},
                                           TearCase{"Failure2048x1536", {2048, 1536}, false, kFailure}),
                         [](const ::testing::TestParamInfo<TearCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
