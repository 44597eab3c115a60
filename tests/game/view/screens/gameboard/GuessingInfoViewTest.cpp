// The tap-to-guess card with the game's sprite sheets: the special word's coins and texts on the
// guessing board, the hint on the timed board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DisplaySettings.h"
#include "RackFixture.h"
#include "2d/Label.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/view/screens/gameboard/GameboardGuessingInfoView.h"

namespace {

class GuessingInfoViewTest : public racktest::RackFixture {
protected:
    void SetUp() override {
        RackFixture::SetUp();
        DisplaySettings::init();
        Model::sharedModel()->addFactory(Model::GAMEBOARD, &GameboardModel::create);
        board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    }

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

    static std::vector<float> coinXs(const GameboardGuessingInfoView* view) {
        std::vector<float> xs;
        for (const cocos2d::Node* coin : view->getHintOrCoins()->getChildren()) xs.push_back(coin->getPositionX());
        return xs;
    }

    GameboardModel* board = nullptr;
};

struct CoinCase {
    const char* name;
    int coins;
    std::vector<float> xs;
};

class SpecialWordCoins : public GuessingInfoViewTest, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(SpecialWordCoins, ASpecialWordShowsItsCoinsCentredOnTheRow) {
    GameboardGuessingInfoView* view = card(3, GetParam().coins, -1);
    EXPECT_TRUE(view->isSpecialCategory());
    EXPECT_EQ(coinXs(view), GetParam().xs);
    EXPECT_EQ(view->getCategoryLabel()->getString(), "Space");
    EXPECT_EQ(view->getDrawnTile(), nullptr);
    for (const cocos2d::Node* coin : view->getHintOrCoins()->getChildren())
        EXPECT_GT(coin->getContentSize().width, 0) << "the coin image is drawn";
}

INSTANTIATE_TEST_SUITE_P(Values, SpecialWordCoins,
                         ::testing::Values(CoinCase{"Three", 3, {-12, -4, 4}}, CoinCase{"One", 1, {-4}},
                                           CoinCase{"NoneForZero", 0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuessingInfoViewTest, TheTimedBoardShowsTheHintEvenForASpecialWord) {
    GameboardGuessingInfoView* view = card(3, 3, GameboardGuessingInfoView::kTimedMode);
    EXPECT_FALSE(view->isSpecialCategory());
    ASSERT_NE(view->getDrawnTile(), nullptr);
    EXPECT_EQ(view->getRewardLabel(), nullptr);
    EXPECT_TRUE(view->getHintOrCoins()->getChildren().empty()) << "the hand, not a row of coins";
}

TEST_F(GuessingInfoViewTest, APlainWordShowsTheHint) {
    GameboardGuessingInfoView* view = card(2, 3, -1);
    EXPECT_FALSE(view->isSpecialCategory());
    EXPECT_NE(view->getDrawnTile(), nullptr);
}

}  // namespace
