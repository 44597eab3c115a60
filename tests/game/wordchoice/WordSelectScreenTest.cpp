// The category word-choice screen of screen id 3: its word menu, its category row, and the one
// category tap it answers.
#include "WordChoiceFixture.h"
#include "game/view/screens/wordselect/WordSelectScreen.h"

namespace wordchoicetest {
namespace {

// Looks at direct children only, by their runtime type, so a menu nested deeper in the screen
// would not be counted.
int menusOn(cocos2d::Node* screen) {
    int count = 0;
    for (cocos2d::Node* child : screen->getChildren()) count += dynamic_cast<WordSelectMenu*>(child) != nullptr;
    return count;
}

TEST_F(WordChoiceTest, TheCategoryScreenOpensOneTappedCategoryAndThenNoMore) {
    WordSelectScreen* categories = WordSelectScreen::create();
    scene()->addChild(categories);
    categories->screenWillAppear();
    categories->loadWordsForTurn(true);
    EXPECT_EQ(menusOn(categories), 1);
    // Fatal on failure, so the at(0) below has a tile to return.
    ASSERT_GE(categories->getCategoryNodes().size(), 2);

    cocos2d::Node* tile = categories->getCategoryNodes().at(0);
    // The bounding box is in the parent's coordinates, so the parent converts its origin; half the
    // box's size then moves the point from the corner to the middle.
    const cocos2d::Vec2 at = tile->getParent()->convertToWorldSpace(tile->getBoundingBox().origin) +
                             cocos2d::Vec2(tile->getBoundingBox().size.width / 2, tile->getBoundingBox().size.height / 2);
    tapAt(at);
    ASSERT_EQ(menusOn(categories), 1);
    auto* opened = static_cast<WordSelectMenu*>(categories->getChildByName(WordSelectScreen::kMenuName));
    EXPECT_EQ(opened->getKind(), WordSelectMenu::kSpecialCategory);
    EXPECT_EQ(categories->getChildByTag(WordSelectScreen::kCategoryTag), nullptr);
    const int category = model->getSelectedWordCategory();
    EXPECT_NE(category, -1);

    // Built again, the row is back but answers no more.
    categories->screenWillAppear();
    // The second tap hits the same tile, so a stale category could hide that it was answered:
    // reset to -1, it must still be -1 afterwards.
    model->setSelectedWordCategory(-1);
    tapAt(at);
    EXPECT_EQ(model->getSelectedWordCategory(), -1);
    EXPECT_EQ(static_cast<WordSelectMenu*>(categories->getChildByName(WordSelectScreen::kMenuName))->getKind(),
              WordSelectMenu::kRegularOffer);
}

}  // namespace
}  // namespace wordchoicetest
