// The special categories under the offer: the tutorial phases, paying in bombs on the loopback server,
// the free edition's lucky banner, and which touches open a category.
#include <sqlite3.h>

#include <set>
#include <vector>

#include "2d/Label.h"
#include "2d/SpriteFrameCache.h"
#include "BombShopController.h"
#include "BombShopScene.h"
#include "BuyBomb.h"
#include "W2ELuckyCategory.h"
#include "WordChoiceFixture.h"
#include "game/TutorialRecord.h"
#include "game/ui/YesNoPopup.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "ui/ScrollView.h"

namespace wordchoicetest {
namespace {

// Adds a scripted tutorial record to the word choice fixture, since the tutorials a player has
// seen decide which callouts appear. Tests prepare the list, the tutorials and the bombs first and
// enter the word choice last.
class SpecialCategoriesTest : public WordChoiceTest {
protected:
    void SetUp() override {
        WordChoiceTest::SetUp();
        tutorial.Install();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, before the base fixture goes.
        tutorial.Remove();
        WordChoiceTest::TearDown();
    }
    // Runs SQL on the word list, then opens it again.
    void alterList(const std::string& sql) {
        // Edits the file over a separate connection and closes it before the word list is opened
        // again, so that the list reads the changed rows. Call it before the screen is entered, as
        // callouts already made keep what they were built with.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((_folder.path() + "/downloads/special_wordlist_en_us.db").c_str(), &db),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_TRUE(words->init("en_us"));
    }
    // With both seen, the screen leaves the single free callout behind and offers priced
    // categories.
    void seeBothTutorials() {
        tutorial.See(16);
        tutorial.See(4096);
    }
    // The cast is unchecked and the index must exist, so tests that can't be sure of a callout
    // first assert that the list isn't empty.
    WordSelectNewScreen::SpecialWordsPriceCallout* callout(ssize_t i) {
        return static_cast<WordSelectNewScreen::SpecialWordsPriceCallout*>(screen()->getCallouts().at(i));
    }
    std::vector<int> calloutIds() {
        std::vector<int> ids;
        for (cocos2d::Node* node : screen()->getCallouts())
            ids.push_back(static_cast<WordSelectNewScreen::SpecialWordsPriceCallout*>(node)->getCategoryId());
        return ids;
    }
    // Looks at the node itself and then at everything below it. The whole text must match, not a
    // part of it.
    static bool hasLabel(cocos2d::Node* node, const std::string& text) {
        if (auto* label = dynamic_cast<cocos2d::Label*>(node); label && label->getString() == text)
            return true;
        for (cocos2d::Node* child : node->getChildren()) {
            if (hasLabel(child, text)) return true;
        }
        return false;
    }

    gametest::TutorialRecord tutorial;
    // The out-of-bombs popups over the word choice.
    std::vector<BuyBomb*> buyBombPopups() const {
        std::vector<BuyBomb*> popups;
        // Only direct children of the screen are looked at, which is where these popups are added.
        for (cocos2d::Node* child : screen()->getChildren())
            if (auto* popup = dynamic_cast<BuyBomb*>(child)) popups.push_back(popup);
        return popups;
    }
};

TEST_F(SpecialCategoriesTest, PhaseOneShowsOneFreeCalloutWithTheBombTooltip) {
    // No tutorial has been marked as seen here, which is what puts the screen in its first phase.
    enterWordChoice();
    ASSERT_EQ(screen()->getCallouts().size(), 1);
    EXPECT_TRUE(screen()->isSingleCallout());
    EXPECT_EQ(callout(0)->getPriceLabel()->getString(), "0");
    cocos2d::Node* bubble = screen()->getScrollView()->getChildByName(WordSelectNewScreen::kTipBubbleName);
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(hasLabel(screen()->getScrollView(), "Use a bomb to clear wrong letters."));
}

// The screen lingers while the drawing slides in: a category tapped after the word was taken would
// spend bombs and overwrite the chosen word's category.
TEST_F(SpecialCategoriesTest, ACategoryTapAfterAWordIsTakenSpendsNothing) {
    alterList("UPDATE categories SET price = 3");
    seeBothTutorials();
    // Five bombs would cover the price of 3, so a lack of bombs can't be the reason that nothing
    // is spent.
    giveBombs(5);
    enterWordChoice();
    ASSERT_FALSE(screen()->getCallouts().empty());
    // Taken before the word is chosen, so the later tap needs only the position and not the
    // callout itself.
    const cocos2d::Vec2 calloutAt = centre(callout(0));
    tapAt(centre(menu()->getPopupBuilder()->GetRowSprite(2)));
    ASSERT_EQ(model->getState(), GameboardModel::STATE_DRAWING);
    // Forgets the earlier traffic, so a consume_item found below could only come from the tap on
    // the category.
    _server->ClearReceived();
    tapAt(calloutAt);
    settle();
    frames(30);
    EXPECT_TRUE(received("consume_item").empty());
    EXPECT_EQ(serverBombs(), 5);
    // -1 means that no special category was selected, so the chosen word keeps its own.
    EXPECT_EQ(model->getSelectedWordCategory(), -1);
}

TEST_F(SpecialCategoriesTest, TooFewBombsOpenTheOutOfBombsPopupAndSpendNothing) {
    alterList("UPDATE categories SET price = 3");
    seeBothTutorials();
    // One bomb short of the price of 3.
    giveBombs(2);
    enterWordChoice();
    ASSERT_FALSE(screen()->getCallouts().empty());
    EXPECT_EQ(callout(0)->getPriceLabel()->getString(), "3");
    _server->ClearReceived();
    tapAt(centre(callout(0)));
    settle();
    ASSERT_EQ(buyBombPopups().size(), 1u);
    EXPECT_EQ(serverBombs(), 2);
    EXPECT_TRUE(received("consume_item").empty());
    EXPECT_NE(screen()->getScrollView(), nullptr) << "the offer stays";
    // Yes opens the bomb shop with its bomb packs; the word choice is not marked to resume, it starts
    // again after the shop, with the same words.
    for (const char* sheet :
         {"SpriteSheets/768x1024/Graphic.plist", "SpriteSheets/768x1024/LoadScreen.plist", "BGAtlas.plist"})
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    // The shop's screen and controller have to be registered before Yes is tapped, as that tap
    // switches to the shop state at once.
    ScreenManager::sharedManager()->registerScreen(ScreenID::BOMB_SHOP, &BombShopScene::createScreen);
    model->setController(GameboardModel::STATE_BOMB_SHOP, new BombShopController());
    // Kept for the comparison at the end, where the word choice has been started anew.
    const std::vector<std::string> words = shownWords();
    // Gives the popup time to come up before its button is tapped.
    frames(12);
    tapAt(centre(buyBombPopups()[0]->getPopupBuilder()->GetYesButton()));
    EXPECT_EQ(model->getState(), GameboardModel::STATE_BOMB_SHOP);
    EXPECT_FALSE(model->getReturningFromShop());
    frames(30);
    auto* shop =
        dynamic_cast<BombShopScene*>(ScreenManager::sharedManager()->getNavController()->getCurrentNode());
    ASSERT_NE(shop, nullptr);
    EXPECT_NE(shop->getBombMenu(), nullptr);
    // Leaves the shop by its own back handler, which has to return to the word choice rather than
    // to the main screen.
    shop->backButtonHandler(nullptr);
    frames(30);
    EXPECT_EQ(model->getState(), GameboardModel::STATE_WORD_SELECT);
    EXPECT_EQ(shownWords(), words);
}

TEST_F(SpecialCategoriesTest, EnoughBombsAreConsumedOnceAndTheWordsFollowAfterFourTenths) {
    alterList("UPDATE categories SET price = 3");
    seeBothTutorials();
    // Exactly the price, so being charged once leaves 0, both on the server and in the local
    // count.
    giveBombs(3);
    enterWordChoice();
    // Read before the tap, because opening a category takes the callouts off the screen.
    const int id = callout(0)->getCategoryId();
    tapAt(centre(callout(0)));
    EXPECT_EQ(model->getSelectedWordCategory(), id);
    frames(21);  // 0.35 s
    // The old menu is gone at once, while the new one is made only after 0.4 s. The two frame
    // counts, 21 and 27 in total, lie on either side of that moment.
    EXPECT_EQ(menu(), nullptr);
    frames(6);  // 0.45 s
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->getKind(), WordSelectMenu::kSpecialCategory);
    EXPECT_FALSE(menu()->getRows().empty());
    settle();
    EXPECT_EQ(serverBombs(), 0);
    EXPECT_EQ(CurrencyManager::GetInstance()->getBombCount(), 0);
    EXPECT_TRUE(buyBombPopups().empty());
}

TEST_F(SpecialCategoriesTest, ATouchOnThePlaceholderOpensTheCategory) {
    seeBothTutorials();
    // The prices are left as the list has them, so the player gets plenty of bombs to keep the
    // popup away.
    giveBombs(50);
    enterWordChoice();
    const int id = callout(0)->getCategoryId();
    cocos2d::Sprite* placeholder = callout(0)->getPlaceholder();
    // A quarter of the height above the middle is halfway to the upper edge, so the touch is off
    // centre but still on the picture.
    tapAt(centre(placeholder) + cocos2d::Vec2(0, placeholder->getBoundingBox().size.height / 4));
    EXPECT_EQ(model->getSelectedWordCategory(), id);
    EXPECT_TRUE(screen()->getCallouts().empty());
}

TEST_F(SpecialCategoriesTest, PhaseThreeWithTwoWeightedPicksShowsBothThenCategoryOne) {
    // With every other weight at 0, the weighted pick can only return 3 and 5.
    alterList("UPDATE categories SET weight = 0 WHERE id NOT IN (3, 5)");
    seeBothTutorials();
    enterWordChoice();
    const std::vector<int> ids = calloutIds();
    ASSERT_EQ(ids.size(), 3u);
    // The pick may return the two in either order, so they are compared as a set. Category 1 has a
    // fixed place after them and appears although its weight is 0 as well.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.begin() + 2), (std::set<int>{3, 5}));
    EXPECT_EQ(ids[2], 1);
}

TEST_F(SpecialCategoriesTest, TheFreeEditionOpensAFreeCategoryUnderTheLuckyBanner) {
    // Set before the screen is made and limited to this test's scope.
    gametest::ScopedEnv edition("CC_EDITION", "free");
    alterList("UPDATE categories SET price = 0");
    seeBothTutorials();
    // The single bomb is there to show that a free category leaves the count alone: it must still
    // be 1 at the end.
    giveBombs(1);
    enterWordChoice();
    tapAt(centre(callout(0)));
    cocos2d::Node* banner = screen()->getChildByName(WordSelectNewScreen::kLuckyBannerName);
    ASSERT_NE(dynamic_cast<W2ELuckyCategory*>(banner), nullptr);
    EXPECT_EQ(banner->getLocalZOrder(), 5);
    EXPECT_TRUE(hasLabel(banner, "You're in luck! This category is on us."));
    // 27 frames are 0.45 s, just past the 0.4 s after which the words follow.
    frames(27);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->getKind(), WordSelectMenu::kSpecialCategory);
    settle();
    EXPECT_EQ(serverBombs(), 1);
}

}  // namespace
}  // namespace wordchoicetest
