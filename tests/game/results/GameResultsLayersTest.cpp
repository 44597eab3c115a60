#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/model/gameboard/TileRackModel.h"
#include "game/ui/StyledLabelTTF.h"
#include "game/view/screens/gameboard/LetterTile.h"
#include "game/view/screens/gameresults/GameResultsLossLayer.h"
#include "game/view/screens/gameresults/GameResultsWinLayer.h"
#include "results/ResultFixture.h"

using namespace cocos2d;

namespace {

// The layers lie over a board in the running scene. The card is the bundle's, 300 x 220, so the
// continue button hangs from y = 180 - 110 - 25 = 45.
class ResultLayerTest : public resultstest::ResultFixture {
protected:
    void SetUp() override {
        ResultFixture::SetUp();
        rack = Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK);
        rack->_slotCentres = {Vec2(200, 100), Vec2(240, 100)};
        board()->setWord("ab");
        coarseStep = 0.005;
    }
    void TearDown() override {
        rack->_slotCentres.clear();
        ResultFixture::TearDown();
    }
    void show(AbstractGameResultsLayer* layer) {
        ASSERT_NE(layer, nullptr);
        scene()->addChild(layer);
        layer->startShow();
        startClock();
    }
    void tapContinue() { tap(240, 45 - ViewMetrics::categoryRowHeight / 2); }

    TileRackModel* rack = nullptr;
};

// A streak falling from 12 to 1: "12" at size 70 until the word has bounced (1.5 s), then "1" at 90.
TEST_F(ResultLayerTest, TheLossStreakFallsFromTwelveToOne) {
    GameResultsLossLayer* layer = GameResultsLossLayer::create(12, 1);
    show(layer);
    auto* streak = dynamic_cast<StyledLabelTTF*>(find(layer, "streak"));
    ASSERT_NE(streak, nullptr);
    runTo(1.49);
    EXPECT_EQ(streak->getString(), "12");
    EXPECT_EQ(streak->getFontStyle().fontSize, 70);
    runTo(1.52);
    EXPECT_EQ(streak->getString(), "1");
    EXPECT_EQ(streak->getFontStyle().fontSize, 90);
}

// The continue button takes taps from 2.6 s (each of the three chained steps starts a frame late); two
// taps hand over once.
TEST_F(ResultLayerTest, TheLossContinueIsArmedAtTwoPointSixAndHandsOverOnce) {
    show(GameResultsLossLayer::create(3, 1));
    runTo(2.58);
    tapContinue();
    EXPECT_EQ(transition->count, 0);
    runTo(2.64);
    tapContinue();
    tapContinue();
    EXPECT_EQ(transition->count, 1);
}

TEST_F(ResultLayerTest, StreakFontShrinksWithTheDigits) {
    struct Row {
        int streak, size;
    };
    auto* layer = GameResultsLossLayer::create(1, 1);
    ASSERT_NE(layer, nullptr);
    for (Row row : {Row{1000, 35}, Row{100, 50}, Row{10, 70}, Row{9, 90}}) {
        EXPECT_EQ(layer->getStreakFontSize(row.streak), row.size) << row.streak;
    }
}

// The letters leave their slots at step 0, 2.05 s into the show.
TEST_F(ResultLayerTest, TheWinLettersJumpAtTwoPointZeroFive) {
    GameResultsWinLayer* layer = GameResultsWinLayer::create(5, 1, 2);
    show(layer);
    std::vector<Node*> tiles;
    for (Node* c : layer->getChildren()) {
        if (dynamic_cast<LetterTile*>(c) != nullptr) tiles.push_back(c);
    }
    ASSERT_EQ(tiles.size(), 2u);
    const float y = tiles[0]->getPositionY();
    runTo(2.04);
    EXPECT_EQ(tiles[0]->getPositionY(), y);
    runTo(2.1);
    EXPECT_GT(tiles[0]->getPositionY(), y);
}

struct CoinRowCase {
    const char* name;
    int coins;
    int icons;
    const char* value;
};

class WinCoinRow : public ResultLayerTest, public ::testing::WithParamInterface<CoinRowCase> {};

// On a 300-point card with a 45-point coin at scale 1, fourteen icons fit: the coins are shared out
// among the largest count of icons that divides them, or all go on one icon.
TEST_P(WinCoinRow, SharesTheCoinsAmongTheIcons) {
    replaceFrame("UIAtlas/ResultsGameWin-Coin.png", 45, 45);
    ViewMetrics::scaleFactor = 1;
    GameResultsWinLayer* layer = GameResultsWinLayer::create(GetParam().coins, 1, 2);
    show(layer);
    runTo(2.6);
    Node* row = find(layer, "coinRow");
    ASSERT_NE(row, nullptr);
    int icons = 0;
    for (Node* c : row->getChildren()) {
        auto* value = dynamic_cast<StyledLabelTTF*>(c);
        if (value == nullptr || value->getName() != "coinValue") continue;
        ++icons;
        EXPECT_EQ(value->getString(), GetParam().value);
    }
    EXPECT_EQ(icons, GetParam().icons);
    EXPECT_EQ(countNamed(row, "coin"), GetParam().icons);
}

INSTANTIATE_TEST_SUITE_P(Coins, WinCoinRow,
                         ::testing::Values(CoinRowCase{"Five", 5, 5, "+1"},
                                           CoinRowCase{"Twenty", 20, 10, "+2"},
                                           CoinRowCase{"Seventeen", 17, 1, "+17"},
                                           CoinRowCase{"None", 0, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A host whose celebration list has the given text.
class CelebrationBridge : public TRQBridgeGameToApp {
public:
    explicit CelebrationBridge(std::string list) : _list(std::move(list)) {}
    std::string getLocalizedString(const std::string& table, const std::string& key) override {
        return key == "GAMERESULTSWIN_CELEBRATION_LIST" ? _list
                                                        : TRQBridgeGameToApp::getLocalizedString(table, key);
    }

private:
    std::string _list;
};

struct CelebrationCase {
    const char* name;
    const char* list;
    const char* title;
};

class WinCelebration : public ResultLayerTest, public ::testing::WithParamInterface<CelebrationCase> {};

TEST_P(WinCelebration, TitleComesFromTheList) {
    CelebrationBridge bridge(GetParam().list);
    TRQBridgeGameToApp::setBridge(&bridge);
    GameResultsWinLayer* layer = GameResultsWinLayer::create(5, 1, 2);
    ASSERT_NE(layer, nullptr);
    scene()->addChild(layer);
    auto* title = dynamic_cast<StyledLabelTTF*>(find(layer, "celebrationTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), GetParam().title);
    TRQBridgeGameToApp::setBridge(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lists, WinCelebration,
                         ::testing::Values(CelebrationCase{"Empty", "", ""},
                                           CelebrationCase{"OneItem", "Yay", "Yay"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without coins the ribbon follows the letters: step 1 at 2.55 s, ribbon 0.8 s, streak 0.5 s, button
// 0.8 s; then two continue taps hand over once.
TEST_F(ResultLayerTest, TheWinContinueHandsOverOnce) {
    show(GameResultsWinLayer::create(0, 1, 2));
    runTo(5.0);
    tapContinue();
    tapContinue();
    EXPECT_EQ(transition->count, 1);
}

}  // namespace
