// The word menu: its header, rows and coin marks, and what a tap on a word or on the refresh button
// does.
#include "2d/Label.h"
#include "2d/SpriteFrameCache.h"
#include "KDEventsManager.h"
#include "WordChoiceFixture.h"
#include "WordRefreshPopup.h"
#include "game/ui/PopupRowPieces.h"

namespace wordchoicetest {
namespace {

// Builds a list entry by hand, so a test can pick the difficulty without searching the real word
// list.
WordListItem word(int id, const std::string& text, int tableDifficulty, bool event = false) {
    WordListItem item;
    item.id = id;
    item.word = text;
    item.rawDifficulty = tableDifficulty;
    // Ordinary words count from zero and are capped: table 1 gives 0, 3 gives 2, and both 4 and 5
    // give 3. Event words keep the table's number.
    item.difficulty = event ? tableDifficulty : (tableDifficulty < 4 ? tableDifficulty - 1 : 3);
    item.isEventWord = event;
    return item;
}

// Compares what is drawn, since the frame's name is not asked of the sprite. Frames of one sheet
// share a texture, so the rectangle tells them apart. A null node, a node that is no sprite or an
// unknown frame name gives false.
bool showsFrame(cocos2d::Node* node, const char* frameName) {
    auto* sprite = dynamic_cast<cocos2d::Sprite*>(node);
    cocos2d::SpriteFrame* frame = cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return sprite != nullptr && frame != nullptr && sprite->getTexture() == frame->getTexture() &&
           sprite->getTextureRect().equals(frame->getRect());
}

// Walks the tree depth first and collects the text of every label below the node; the node itself
// is not looked at.
std::vector<std::string> labelsUnder(cocos2d::Node* node) {
    std::vector<std::string> texts;
    for (cocos2d::Node* child : node->getChildren()) {
        if (auto* label = dynamic_cast<cocos2d::Label*>(child)) texts.push_back(label->getString());
        for (const std::string& text : labelsUnder(child)) texts.push_back(text);
    }
    return texts;
}

// Takes any menu, where the fixture's refreshButton goes through the controller's screen. The
// result is null if the menu was built without the button.
cocos2d::Node* refreshOf(WordSelectMenu* menu) {
    return menu->getPopupBuilder()->GetRowSprites().at(0)->getParent()->getChildByTag(
        WordSelectMenuPopup::kRefreshTag);
}

class WordMenuTest : public WordChoiceTest {
protected:
    // Shows a menu without the controller or the word choice state. The scene keeps it alive until
    // TearDown removes the children.
    WordSelectMenu* standalone(std::vector<WordListItem> list, int kind) {
        WordSelectMenu* made = WordSelectMenu::create(std::move(list), kind, 0);
        scene()->addChild(made);
        return made;
    }
};

TEST_F(WordMenuTest, ThePriceNamesTheRefreshButtonAndTwoKindsHaveNone) {
    // The price is part of the frame's name: 10 shows button_refresh_10_up.png and 5 shows
    // button_refresh_5_up.png. A new menu is built after each change.
    CurrencyManager::GetInstance()->SetWordRefreshPrice(10);
    const std::vector<WordListItem> list = {word(11, "apple", 1)};
    EXPECT_TRUE(
        showsFrame(refreshOf(standalone(list, WordSelectMenu::kRegularOffer)), "button_refresh_10_up.png"));
    EXPECT_TRUE(
        showsFrame(refreshOf(standalone(list, WordSelectMenu::kEventWords)), "button_refresh_10_up.png"));
    CurrencyManager::GetInstance()->SetWordRefreshPrice(5);
    EXPECT_TRUE(
        showsFrame(refreshOf(standalone(list, WordSelectMenu::kRegularOffer)), "button_refresh_5_up.png"));
    EXPECT_EQ(refreshOf(standalone(list, WordSelectMenu::kSpecialCategory)), nullptr);
    EXPECT_EQ(refreshOf(standalone(list, WordSelectMenu::kRefreshedEventWords)), nullptr);
}

TEST_F(WordMenuTest, TheFirstWordTapTakesTheWordAndASecondDoesNothing) {
    enterWordChoice();
    PostCounter selected(GameboardNotificationNames::SelectWord);
    // Copied before the tap, so the later comparisons do not depend on the menu. Tag 2 is the
    // first word, as tag 1 belongs to the header.
    const WordListItem first = menu()->getRows().at(2);
    tapAt(rowCentre(2));
    EXPECT_EQ(model->getState(), GameboardModel::STATE_DRAWING);
    EXPECT_EQ(model->getStateHistory().back(), GameboardModel::STATE_WORD_SELECT);
    EXPECT_EQ(model->getWord(), first.word);
    EXPECT_EQ(model->getWordItem().id, first.id);
    EXPECT_TRUE(model->getWordItem().isValid);
    // The easy word pays one coin while its stored difficulty is 0, so the two numbers must not be
    // mixed up.
    EXPECT_EQ(model->getWordValue(), 1);
    EXPECT_EQ(model->getWordDifficulty(), 0);
    EXPECT_EQ(selected.count, 1);

    // Taps the second word while the screen is still there. The model must keep the first word,
    // and no second post may follow.
    tapAt(rowCentre(5));
    EXPECT_EQ(model->getWord(), first.word);
    EXPECT_EQ(selected.count, 1);
}

TEST_F(WordMenuTest, FourOrMoreCoinsShowOneCoinAndTheCount) {
    // "mystery" is handed in first but must end up last, so the sorting by payout is covered as
    // well.
    WordSelectMenu* made =
        standalone({word(21, "mystery", 5), word(22, "gift", 1)}, WordSelectMenu::kSpecialCategory);
    // Rows are ordered by payout: the five-coin word comes last.
    cocos2d::Sprite* row = made->getPopupBuilder()->GetRowSprites().back();
    // The coin group is found by its content: it is the child of the row that has coin sprites
    // directly under it.
    cocos2d::Node* coins = nullptr;
    for (cocos2d::Node* child : row->getChildren()) {
        int sprites = 0;
        for (cocos2d::Node* grandchild : child->getChildren())
            sprites += showsFrame(grandchild, "icon_coin_small.png");
        if (sprites > 0) coins = child;
    }
    ASSERT_NE(coins, nullptr);
    int coinSprites = 0;
    // Each comparison adds 0 or 1, so the sum is the number of coin sprites in the group.
    for (cocos2d::Node* child : coins->getChildren()) coinSprites += showsFrame(child, "icon_coin_small.png");
    EXPECT_EQ(coinSprites, 1);
    EXPECT_EQ(labelsUnder(coins), std::vector<std::string>{"+5"});
    EXPECT_EQ(made->getRows().rbegin()->second.word, "mystery");
}

TEST_F(WordMenuTest, TheLastRowIsTwoCornersNarrowerAndFramedByFourEdgePieces) {
    WordSelectMenu* made = standalone({word(11, "apple", 1), word(12, "bridge", 2), word(13, "volcano", 3)},
                                      WordSelectMenu::kRegularOffer);
    WordSelectMenuPopup* popup = made->getPopupBuilder();
    // The expected width is taken from the corner image itself, so the check follows the art if
    // its size changes.
    const float cw = PopupRowPieces::LoadImage("bot_left_corner.png")->getContentSize().width;
    const auto& rows = popup->GetRowSprites();
    auto edgePieces = [](cocos2d::Node* row) {
        int count = 0;
        for (cocos2d::Node* child : row->getChildren())
            count += child->getName() == PopupRowPieces::kEdgePiece;
        return count;
    };
    // Leaves out the first and the last entry. The rows between them must have the full popup
    // width and no edge pieces.
    for (ssize_t i = 1; i + 1 < rows.size(); ++i) {
        EXPECT_FLOAT_EQ(rows.at(i)->getContentSize().width, static_cast<float>(popup->GetPopupWidth())) << i;
        EXPECT_EQ(edgePieces(rows.at(i)), 0) << i;
    }
    EXPECT_FLOAT_EQ(rows.back()->getContentSize().width, popup->GetPopupWidth() - 2 * cw);
    EXPECT_EQ(edgePieces(rows.back()), 4);
}

TEST_F(WordMenuTest, TheRefreshButtonAnswersWithinTenPointsOfItsCentre) {
    enterWordChoice();
    // Counts by type among the screen's direct children, so it reads 0 before the popup opens.
    auto popups = [this] {
        int count = 0;
        for (cocos2d::Node* child : screen()->getChildren())
            count += dynamic_cast<WordRefreshPopup*>(child) != nullptr;
        return count;
    };
    const cocos2d::Vec2 middle = centre(refreshButton());
    // Twelve points straight up lies outside the radius of ten, so nothing may open.
    tapAt(middle + cocos2d::Vec2(0, 12));
    frames(8);
    EXPECT_EQ(popups(), 0);
    // The distance is the root of 36 + 49, about 9.2 points, which is just inside the radius.
    tapAt(middle + cocos2d::Vec2(6, -7));
    frames(8);
    EXPECT_EQ(popups(), 1);
}

TEST_F(WordMenuTest, EventWordsOfTableDifficultyFourAreSpecialWorthFourStoredAsThree) {
    // Replaces the draw with two known event words; TearDown resets the links.
    WordChoiceLinks::Get().eventWordsToDraw = [] {
        return std::vector<WordListItem>{word(4, "haunted house", 4, true), word(5, "candy", 1, true)};
    };
    // A static value that the fixture's TearDown does not touch, so the test sets it to -1 before
    // and after.
    KDEventsManager::_KDEvent_Drawing_ID = -1;
    enterWordChoice();
    screen()->showEventWords(false);
    ASSERT_EQ(menu()->getKind(), WordSelectMenu::kEventWords);
    // The highest tag is the last row, which holds the dearest word: 4 coins against 1 for
    // "candy".
    const int last = menu()->getRows().rbegin()->first;
    EXPECT_EQ(menu()->getRows().at(last).word, "haunted house");
    const std::vector<std::string> texts = labelsUnder(menu()->getPopupBuilder()->GetRowSprite(last));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Special"), texts.end());
    tapAt(rowCentre(last));
    EXPECT_EQ(model->getWord(), "haunted house");
    // The payout keeps the full 4 while the stored difficulty below is 3.
    EXPECT_EQ(model->getWordValue(), 4);
    EXPECT_EQ(model->getWordDifficulty(), 3);
    EXPECT_EQ(KDEventsManager::_KDEvent_Drawing_ID, 4);
    KDEventsManager::_KDEvent_Drawing_ID = -1;
}

}  // namespace
}  // namespace wordchoicetest
