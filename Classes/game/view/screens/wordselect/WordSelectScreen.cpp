/*
 * Lets the player pick a word from the turn's menu or from a special category. Appearing rebuilds
 * the background, the word menu and the category row. The row fills the node list and the id and
 * name maps, which the touch handler later reads to turn a tap into a category. A tap stores the
 * category in the gameboard model and swaps the children for that category's words, while a
 * refresh event replaces just the word menu.
 */
#include "game/view/screens/wordselect/WordSelectScreen.h"

#include <new>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "EventManager.h"
#include "Fonts.h"
#include "RefreshWordsEvent.h"
#include "WordSelectMenu.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/WordListModel.h"
#include "game/model/WordOfferRandom.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/PopupRowPieces.h"

using namespace cocos2d;

namespace {

// The category tap works on the screen made last.
WordSelectScreen* lastScreen = nullptr;

WordListModel* wordList() {
    return Model::sharedModel()->get<WordListModel>(Model::WORD_LIST);
}

Label* boldLabel(const std::string& text, float size) {
    return Label::create(text, Fonts::GOTHAMNARROW_BOLD, size, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
}

}  // namespace

WordSelectScreen* WordSelectScreen::create() {
    auto* screen = new (std::nothrow) WordSelectScreen();
    if (screen == nullptr) return nullptr;
    // Set before init, because a failed init deletes the screen and the destructor then clears
    // this pointer again.
    lastScreen = screen;
    if (screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

WordSelectScreen::~WordSelectScreen() {
    EventManager::GetInstance()->UnRegisterForEvent<WordSelectScreen, RefreshWordsEvent>(this,
                                                                                        &WordSelectScreen::callbackfunc);
    // A newer screen may have taken over the pointer by now, so it is cleared only when it still
    // names this one.
    if (lastScreen == this) lastScreen = nullptr;
}

bool WordSelectScreen::init() {
    if (!AbstractScreen::init()) return false;
    EventManager::GetInstance()->RegisterForEvent<WordSelectScreen, RefreshWordsEvent>(this,
                                                                                      &WordSelectScreen::callbackfunc);
    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->onTouchBegan = [this](Touch* touch, Event*) { return onCategoryTouch(touch); };
    // Scene-graph priority ties the listener to this node, so it goes away with the screen if no
    // category was ever tapped.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
    return true;
}

void WordSelectScreen::screenWillAppear() {
    removeAllChildrenWithCleanup(true);
    addBackground();
    loadWordsForTurn(false);
    loadSpecialCategories();
}

void WordSelectScreen::backButtonHandler(Ref*) {}

void WordSelectScreen::addBackground() {
    Sprite* background = PopupRowPieces::LoadImage("background_scribble.png");
    if (background == nullptr) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    background->setAnchorPoint(Vec2::ZERO);
    // Each axis is stretched on its own to fill the visible area, without keeping the picture's
    // proportions: a picture 320 wide on a 640 wide view gets an x scale of 2.
    background->setScaleX(visible.width / background->getContentSize().width);
    background->setScaleY(visible.height / background->getContentSize().height);
    background->setPosition(Director::getInstance()->getVisibleOrigin());
    addChild(background);
}

// The seed is the match's unique value, or 0 without a match, plus one random draw; a refresh adds
// a second draw. The sum is unsigned and may wrap, which does no harm to a seed.
void WordSelectScreen::loadWordsForTurn(bool refresh) {
    auto* match = Model::sharedModel()->get<MatchData>(Model::MATCH_DATA);
    uint32_t seed = match != nullptr ? match->getUniqueValueForMatch() : 0;
    WordOfferRandom::SeedFromClock();
    seed += static_cast<uint32_t>(WordOfferRandom::Draw());
    if (refresh) seed += static_cast<uint32_t>(WordOfferRandom::Draw());
    WordListModel* words = wordList();
    WordSelectMenu* menu = WordSelectMenu::create(
        words != nullptr ? words->getWordsForUser(seed, 2, false) : std::vector<WordListItem>{},
        WordSelectMenu::kRegularOffer, 0);
    // The old menu is found by name and removed first, so two menus never overlap. The category's
    // word menu carries the same name, so a refresh replaces that one as well.
    removeChildByName(kMenuName, true);
    if (menu != nullptr) addChild(menu, 0, kMenuName);
}

// Lays the row out from the top down: heading, then the names over their placeholders, then the
// tiles. Without a heading or a word list the method stops early and the regular word menu stays
// usable.
void WordSelectScreen::loadSpecialCategories() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    WordOfferRandom::SeedFromClock();
    Label* heading = boldLabel("special words", 16);
    if (heading == nullptr) return;
    heading->setPosition(origin.x + visible.width * 0.5f, visible.height / 2.5f);
    addChild(heading, 1, kCategoryTag);
    WordListModel* words = wordList();
    if (words == nullptr) return;
    const auto categories = words->getCategoriesForUser(static_cast<uint64_t>(WordOfferRandom::Draw()), 3, false);
    // The names are centred one heading height below the heading's lower edge.
    const float nameY = heading->getBoundingBox().getMinY() - heading->getContentSize().height;
    for (size_t i = 0; i < categories.size(); ++i) {
        const WordListCategory& category = categories[i];
        Sprite* tile = PopupRowPieces::LoadImage("letter_block_placed_green.png");
        Sprite* placeholder = PopupRowPieces::LoadImage("special-placeholder.png");
        Label* name = boldLabel(category.category, 6);
        Label* price = boldLabel(std::to_string(category.price), 8);
        // A category lacking one of these pieces is left out, and its slot stays empty because
        // positions follow the index. The pieces already made are autoreleased.
        if (!tile || !placeholder || !name || !price) continue;
        // Up to three tiles sit in the middle of equal thirds: on a view 600 wide with origin 0
        // the centres are 100, 300 and 500.
        tile->setPositionX(origin.x + (2 * i + 1) * visible.width / 6);
        placeholder->setScaleX(0.2f);
        placeholder->setScaleY(0.15f);
        name->setTextColor(Color4B(0, 0, 255, 255));
        const Size t = tile->getContentSize();
        if (Sprite* bomb = PopupRowPieces::LoadImage("icon_bomb_small.png")) {
            bomb->setAnchorPoint(Vec2::ANCHOR_MIDDLE_RIGHT);
            bomb->setPosition(t.width, t.height / 2);
            tile->addChild(bomb);
        }
        price->setAnchorPoint(Vec2::ANCHOR_MIDDLE_RIGHT);
        price->setPosition(t.width / 2, t.height / 2);
        tile->addChild(price);
        name->setPosition(tile->getPositionX(), nameY);
        placeholder->setPosition(name->getPosition());
        tile->setAnchorPoint(Vec2::ANCHOR_MIDDLE_TOP);
        // The tile hangs from the placeholder's lower edge. The bounding box includes scale and
        // position, so both must be set on the placeholder before this.
        tile->setPositionY(placeholder->getBoundingBox().getMinY());
        // The tile and the name both open the category. The key is the list's size before the
        // push, that is, the node's own index: the first category shown gets 0 and 1, the second 2
        // and 3.
        for (Node* node : std::initializer_list<Node*>{tile, name}) {
            _categoryIdByNode[static_cast<int>(_categoryNodes.size())] = category.id;
            _categoryNodes.pushBack(node);
        }
        _categoryNames[category.id] = category.category;
        addChild(placeholder, 0, kCategoryTag);
        addChild(name, 0, kCategoryTag);
        addChild(tile, 0, kCategoryTag);
    }
}

// Removing all children also takes the heading and the category row away, so the background has to
// be added again before the menu.
void WordSelectScreen::showWordsInCategory(int categoryId) {
    removeAllChildrenWithCleanup(true);
    addBackground();
    bool ok = false;
    WordListModel* words = wordList();
    WordSelectMenu* menu = WordSelectMenu::create(
        words != nullptr ? words->getWordsInCategory(categoryId, ok) : std::vector<WordListItem>{},
        WordSelectMenu::kSpecialCategory, 0);
    if (menu != nullptr) addChild(menu, 0, kMenuName);
}

void WordSelectScreen::callbackfunc(RefreshWordsEvent* event) {
    if (event != nullptr) loadWordsForTurn(true);
}

// Returns true whether or not a category was hit, so the listener claims the touch either way. The
// tap is compared in world coordinates with boxes in the screen's own space, which agree while the
// screen sits unscaled at the origin.
bool WordSelectScreen::onCategoryTouch(Touch* touch) {
    for (ssize_t i = 0; i < _categoryNodes.size(); ++i) {
        if (!_categoryNodes.at(i)->getBoundingBox().containsPoint(touch->getLocation())) continue;
        const int id = _categoryIdByNode[static_cast<int>(i)];
        // The model learns the category before the words are shown; without a gameboard model the
        // words still appear.
        if (auto* model = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD)) {
            model->setSelectedWordCategory(id);
            model->setCategory(_categoryNames[id]);
        }
        if (lastScreen != nullptr) lastScreen->showWordsInCategory(id);
        // One choice per screen: the category nodes stay in the list after leaving the scene, so a
        // listener left in place would still match taps against them.
        Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener);
        _touchListener = nullptr;
        return true;
    }
    return true;
}
