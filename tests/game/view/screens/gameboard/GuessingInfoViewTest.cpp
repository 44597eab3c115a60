// The tap-to-guess card with the game's sprite sheets: the special word's coins and texts on the
// guessing board, the hint on the timed board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DisplaySettings.h"
#include "RackFixture.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/view/screens/gameboard/GameboardGuessingInfoView.h"
#include "ui/Widget.h"

namespace {

// Builds the guessing info card from values put in the board model and checks which of its two
// forms appears. Difficulty 3 outside timed mode gives the special card with a row of coins, while
// timed mode or difficulty 2 gives the hint with a drawn tile. The tests go through one helper
// that fills the model, creates the card and runs a frame before anything is inspected. A last
// suite repeats both forms on each launch window and walks the card's node tree to see that its
// texts and pictures fit.
class GuessingInfoViewTest : public racktest::RackFixture {
protected:
    void SetUp() override {
        RackFixture::SetUp();
        DisplaySettings::init();
        Model::sharedModel()->addFactory(Model::GAMEBOARD, &GameboardModel::create);
        board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    }

    // Creation takes nothing but the mode, so the word's difficulty, value and category have to be
    // in the model beforehand. The frame at the end lets the scene process the new card before a
    // test measures it.
    GameboardGuessingInfoView* card(int difficulty, int wordValue, int mode) {
        board->setWordDifficulty(difficulty);
        board->setWordValue(wordValue);
        board->setCategory("Space");
        GameboardGuessingInfoView* view = GameboardGuessingInfoView::create(mode);
        EXPECT_NE(view, nullptr);
        scene()->addChild(view);
        stepFrame();
        return view;
    }

    // Positions are relative to the row node and follow child order; a row without children gives
    // an empty list.
    static std::vector<float> coinXs(const GameboardGuessingInfoView* view) {
        std::vector<float> xs;
        for (const cocos2d::Node* coin : view->getHintOrCoins()->getChildren()) xs.push_back(coin->getPositionX());
        return xs;
    }

    GameboardModel* board = nullptr;
};

// The expected positions fit x = -4n + 8i for n coins: three give -12, -4 and 4, one gives -4.
// Read as the left edges of slots 8 wide, three coins span -12 to 12, centred on zero.
struct CoinCase {
    const char* name;
    int coins;
    std::vector<float> xs;
};

class SpecialWordCoins : public GuessingInfoViewTest, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(SpecialWordCoins, ASpecialWordShowsItsCoinsCentredOnTheRow) {
    GameboardGuessingInfoView* view = card(3, GetParam().coins, -1);
    EXPECT_TRUE(view->isSpecialCategory());
    // The floats are compared exactly, which works because the expected positions are small whole
    // numbers.
    EXPECT_EQ(coinXs(view), GetParam().xs);
    EXPECT_EQ(view->getCategoryLabel()->getString(), "Space");
    EXPECT_EQ(view->getDrawnTile(), nullptr);
    for (const cocos2d::Node* coin : view->getHintOrCoins()->getChildren())
        EXPECT_GT(coin->getContentSize().width, 0) << "the coin image is drawn";
}

// With a value of zero the card must still count as special; it just has an empty row, and the
// image check in the loop has nothing to visit.
INSTANTIATE_TEST_SUITE_P(Values, SpecialWordCoins,
                         ::testing::Values(CoinCase{"Three", 3, {-12, -4, 4}}, CoinCase{"One", 1, {-4}},
                                           CoinCase{"NoneForZero", 0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Difficulty and value match the three-coin case above, so the mode alone accounts for the
// different card.
TEST_F(GuessingInfoViewTest, TheTimedBoardShowsTheHintEvenForASpecialWord) {
    GameboardGuessingInfoView* view = card(3, 3, GameboardGuessingInfoView::kTimedMode);
    EXPECT_FALSE(view->isSpecialCategory());
    // The hint's tile is present here, where the special card has null; the reward label is the
    // reverse and must be null.
    ASSERT_NE(view->getDrawnTile(), nullptr);
    EXPECT_EQ(view->getRewardLabel(), nullptr);
    EXPECT_TRUE(view->getHintOrCoins()->getChildren().empty()) << "the hand, not a row of coins";
}

TEST_F(GuessingInfoViewTest, APlainWordShowsTheHint) {
    // The word value stays at 3 while the difficulty drops to 2, which shows that a value alone
    // does not make a word special.
    GameboardGuessingInfoView* view = card(2, 3, -1);
    EXPECT_FALSE(view->isSpecialCategory());
    EXPECT_NE(view->getDrawnTile(), nullptr);
}

// The card at each window the game opens: every text, the coins, the tiles and the hand of either card
// lie in the window.
class GuessingInfoViewWindows : public GuessingInfoViewTest, public ::testing::WithParamInterface<viewtest::Window> {
protected:
    viewtest::Window launchWindow() const override { return GetParam(); }

    // Two opposite corners are converted, so scaling by the node or its parents is included, and
    // min and abs keep the size positive if an axis is mirrored. A rotated node would need all
    // four corners.
    static cocos2d::Rect worldBox(cocos2d::Node* node) {
        const cocos2d::Size s = node->getContentSize();
        const cocos2d::Vec2 a = node->convertToWorldSpace(cocos2d::Vec2::ZERO);
        const cocos2d::Vec2 b = node->convertToWorldSpace(cocos2d::Vec2(s.width, s.height));
        return cocos2d::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    void expectInWindow(cocos2d::Node* node, const std::string& what) {
        const cocos2d::Rect box = worldBox(node);
        const cocos2d::Rect window = visibleRect();
        // Half a unit of overhang is allowed on each side for rounding: in a window ending at x =
        // 480, a box ending at 480.4 passes and one ending at 481 fails.
        EXPECT_TRUE(box.getMinX() >= window.getMinX() - 0.5f && box.getMaxX() <= window.getMaxX() + 0.5f &&
                    box.getMinY() >= window.getMinY() - 0.5f && box.getMaxY() <= window.getMaxY() + 0.5f)
            << what << " at " << box.origin.x << ", " << box.origin.y << " " << box.size.width << " x "
            << box.size.height;
    }
};

TEST_P(GuessingInfoViewWindows, EitherCardsTextsAndPicturesLieInTheWindow) {
    for (int mode : {-1, GameboardGuessingInfoView::kTimedMode}) {
        SCOPED_TRACE(mode);
        GameboardGuessingInfoView* view = card(3, 3, mode);
        // An explicit stack walks the panel's tree; the visiting order does not matter, as each
        // node is checked on its own.
        std::vector<cocos2d::Node*> open{view->getTapToPanel()};
        while (!open.empty()) {
            cocos2d::Node* n = open.back();
            open.pop_back();
            // Skipping before the children are pushed drops the whole subtree, since a visible
            // child of a hidden node is not drawn either.
            if (!n->isVisible()) continue;
            if (auto* label = dynamic_cast<cocos2d::Label*>(n); label && !label->getString().empty()) {
                expectInWindow(label, label->getString());
                // Fitting in the window is not enough: a text shrunk almost to nothing would fit
                // too, so it must also be more than 4 units high.
                EXPECT_GT(worldBox(label).size.height, 4.0f) << label->getString();
            } else if (dynamic_cast<cocos2d::Sprite*>(n) && n->getContentSize().width > 0) {
                // Sprites of zero width have no picture to place and are passed over, but their
                // children are still visited below.
                expectInWindow(n, "a picture");
            }
            for (cocos2d::Node* child : n->getChildren()) open.push_back(child);
        }
        // The first card leaves the scene before the other mode's card is built, so the two are
        // never laid out together.
        view->removeFromParent();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, GuessingInfoViewWindows, ::testing::ValuesIn(viewtest::LaunchWindows()),
                         [](const auto& info) { return viewtest::WindowName(info.param); });

}  // namespace
