// The special categories under the offer: the tutorial phases, paying in bombs on the loopback server,
// the free edition's lucky banner, and which touches open a category.
#include <sqlite3.h>

#include <set>

#include "2d/Label.h"
#include "W2ELuckyCategory.h"
#include "WordChoiceFixture.h"
#include "ui/ScrollView.h"

namespace wordchoicetest {
namespace {

class SpecialCategoriesTest : public WordChoiceTest {
protected:
    void SetUp() override {
        WordChoiceTest::SetUp();
        WordChoiceLinks::Get().hasSeenTutorialPopup = [this](int id) { return seen.count(id) > 0; };
        WordChoiceLinks::Get().setTutorialPopupSeen = [this](int id) { seen.insert(id); };
        WordChoiceLinks::Get().createBuyBomb = [this]() -> cocos2d::Node* {
            ++buyBombPopups;
            return cocos2d::Node::create();
        };
    }
    // Runs SQL on the word list, then opens it again.
    void alterList(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((_folder.path() + "/downloads/special_wordlist_en_us.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_TRUE(words->init("en_us"));
    }
    void seeBothTutorials() { seen = {16, 4096}; }
    WordSelectNewScreen::SpecialWordsPriceCallout* callout(ssize_t i) {
        return static_cast<WordSelectNewScreen::SpecialWordsPriceCallout*>(screen()->getCallouts().at(i));
    }
    std::vector<int> calloutIds() {
        std::vector<int> ids;
        for (cocos2d::Node* node : screen()->getCallouts())
            ids.push_back(static_cast<WordSelectNewScreen::SpecialWordsPriceCallout*>(node)->getCategoryId());
        return ids;
    }
    static bool hasLabel(cocos2d::Node* node, const std::string& text) {
        if (auto* label = dynamic_cast<cocos2d::Label*>(node); label && label->getString() == text) return true;
        for (cocos2d::Node* child : node->getChildren()) {
            if (hasLabel(child, text)) return true;
        }
        return false;
    }

    std::set<int> seen;
    int buyBombPopups = 0;
};

TEST_F(SpecialCategoriesTest, PhaseOneShowsOneFreeCalloutWithTheBombTooltip) {
    enterWordChoice();
    ASSERT_EQ(screen()->getCallouts().size(), 1);
    EXPECT_TRUE(screen()->isSingleCallout());
    EXPECT_EQ(callout(0)->getPriceLabel()->getString(), "0");
    cocos2d::Node* bubble = screen()->getScrollView()->getChildByName(WordSelectNewScreen::kTipBubbleName);
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(hasLabel(screen()->getScrollView(), "Use a bomb to clear wrong letters."));
}

TEST_F(SpecialCategoriesTest, TooFewBombsOpenTheBuyBombSlotAndSpendNothing) {
    alterList("UPDATE categories SET price = 3");
    seeBothTutorials();
    giveBombs(2);
    enterWordChoice();
    ASSERT_FALSE(screen()->getCallouts().empty());
    EXPECT_EQ(callout(0)->getPriceLabel()->getString(), "3");
    _server->ClearReceived();
    tapAt(centre(callout(0)));
    settle();
    EXPECT_EQ(buyBombPopups, 1);
    EXPECT_EQ(serverBombs(), 2);
    EXPECT_TRUE(received("consume_item").empty());
    EXPECT_NE(screen()->getScrollView(), nullptr) << "the offer stays";
}

TEST_F(SpecialCategoriesTest, EnoughBombsAreConsumedOnceAndTheWordsFollowAfterFourTenths) {
    alterList("UPDATE categories SET price = 3");
    seeBothTutorials();
    giveBombs(3);
    enterWordChoice();
    const int id = callout(0)->getCategoryId();
    tapAt(centre(callout(0)));
    EXPECT_EQ(model->getSelectedWordCategory(), id);
    frames(21);  // 0.35 s
    EXPECT_EQ(menu(), nullptr);
    frames(6);  // 0.45 s
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->getKind(), WordSelectMenu::kSpecialCategory);
    EXPECT_FALSE(menu()->getRows().empty());
    settle();
    EXPECT_EQ(serverBombs(), 0);
    EXPECT_EQ(CurrencyManager::GetInstance()->getBombCount(), 0);
    EXPECT_EQ(buyBombPopups, 0);
}

TEST_F(SpecialCategoriesTest, ATouchOnThePlaceholderOpensTheCategory) {
    seeBothTutorials();
    giveBombs(50);
    enterWordChoice();
    const int id = callout(0)->getCategoryId();
    cocos2d::Sprite* placeholder = callout(0)->getPlaceholder();
    tapAt(centre(placeholder) + cocos2d::Vec2(0, placeholder->getBoundingBox().size.height / 4));
    EXPECT_EQ(model->getSelectedWordCategory(), id);
    EXPECT_TRUE(screen()->getCallouts().empty());
}

TEST_F(SpecialCategoriesTest, PhaseThreeWithTwoWeightedPicksShowsBothThenCategoryOne) {
    alterList("UPDATE categories SET weight = 0 WHERE id NOT IN (3, 5)");
    seeBothTutorials();
    enterWordChoice();
    const std::vector<int> ids = calloutIds();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.begin() + 2), (std::set<int>{3, 5}));
    EXPECT_EQ(ids[2], 1);
}

TEST_F(SpecialCategoriesTest, TheFreeEditionOpensAFreeCategoryUnderTheLuckyBanner) {
    WordChoiceLinks::Get().isFreeEdition = [] { return true; };
    alterList("UPDATE categories SET price = 0");
    seeBothTutorials();
    giveBombs(1);
    enterWordChoice();
    tapAt(centre(callout(0)));
    cocos2d::Node* banner = screen()->getChildByName(WordSelectNewScreen::kLuckyBannerName);
    ASSERT_NE(dynamic_cast<W2ELuckyCategory*>(banner), nullptr);
    EXPECT_EQ(banner->getLocalZOrder(), 5);
    EXPECT_TRUE(hasLabel(banner, "You're in luck! This category is on us."));
    frames(27);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->getKind(), WordSelectMenu::kSpecialCategory);
    settle();
    EXPECT_EQ(serverBombs(), 1);
}

}  // namespace
}  // namespace wordchoicetest
