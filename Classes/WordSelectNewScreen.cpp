/*
 * Shows the word choice in one of three forms: the seeded regular offer with special categories in
 * a scroll view, the event's words, or the words of one special category. The controller hands
 * populateWords a seed, and switching forms takes down the scroll view and clears the pointers
 * into it. A tapped category passes through showWordsInSpecialCategory, which charges bombs or
 * plays an ad, and enableWordSelectMenu adds its words afterwards. The title bar is retained
 * because it leaves the screen and returns; the other pieces belong to their parent nodes.
 */
#include "WordSelectNewScreen.h"

#include "AdManager.h"
#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "BuyBomb.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "Fonts.h"
#include "FreeCategoryRewardPlayedEvent.h"
#include "GameConstants.h"
#include "GameSettings.h"
#include "KDEventsManager.h"
#include "LocalizationManager.h"
#include "RefreshWordsEvent.h"
#include "SoundManager.h"
#include "SpecialEventDrawMenu.h"
#include "TitleBar.h"
#include "TitleBarBombRefreshEvent.h"
#include "TitleBarCoinRefreshEvent.h"
#include "Tutorial.h"
#include "W2ELuckyCategory.h"
#include "WordChoiceLinks.h"
#include "WordSelectMenu.h"
#include "WordSelectNewController.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/WordListModel.h"
#include "game/model/WordOfferRandom.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/PopupRowPieces.h"
#include "ui/ScrollView.h"

using namespace cocos2d;

namespace {

// Set by create and cleared by the destructor of the same screen. It is a plain pointer and does
// not keep the screen alive.
WordSelectNewScreen* wordSelectNewScreenInstance = nullptr;

// Tutorial popups: the special categories introduced, and the video-unlocked category introduced.
constexpr int kCategoriesTutorial = 16;
constexpr int kVideoCategoryTutorial = 4096;

// The event's word menu comes first when its experiment says so or its words are all drawn.
bool EventMenuBelowWords() {
    // True needs both: a surface position other than 1 and a kWords event that is not completed.
    // populateWords then puts the event menu near the top and lowers the words by half its height;
    // otherwise the event menu is lowered by the height of the word menu.
    return KDEventsManager::GetExperimentalSurfacePosition("draw") != 1 &&
           !KDEventsManager::IsEventTypeCompleted(KDEventsManager::kWords);
}
// The background, scroll view and word menus are added to the screen at order 0, so the title bar
// covers them, the lucky banner covers the bar, and the bomb popup covers both.
constexpr int kTitleBarZOrder = 2;
constexpr int kBuyBombZOrder = 6;
constexpr int kLuckyBannerZOrder = 5;
// The placeholder image is scaled to this height whatever its own size, and the callout's content
// size counts on it.
constexpr float kPlaceholderHeight = 40.0f;
const Color3B kCategoryNameColour(85, 197, 233);

GameboardModel* gameboard() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

WordListModel* wordList() {
    return Model::sharedModel()->get<WordListModel>(Model::WORD_LIST);
}

std::string text(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// Label::create falls back to a system font when the name is not a font file, whereas
// createWithTTF, used for the tooltip, gives null.
Label* label(const std::string& text, const std::string& font, float size) {
    return Label::create(text, font, size, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
}

// The name is looked up by id and stays empty without a word list. The rewarded flag marks an
// opening paid for with a video.
void logCategoryShown(int categoryId, bool rewarded) {
    const WordListModel* words = wordList();
    const std::string name =
        words != nullptr ? const_cast<WordListModel*>(words)->getCategoryById(categoryId).category : "";
    XTracker::GetTracker()->LogCount("flows", "game_actions", "special_word", "category_show",
                                     rewarded ? "w2e" : "", name.c_str());
}

}  // namespace

// --- The callout ---

WordSelectNewScreen::SpecialWordsPriceCallout* WordSelectNewScreen::SpecialWordsPriceCallout::create(
    const std::string& buttonImage, const std::string& placeholderImage, const std::string& categoryName,
    int categoryId, int price, float width, bool rewarded) {
    auto* callout = new (std::nothrow) SpecialWordsPriceCallout(buttonImage, placeholderImage, categoryName,
                                                                categoryId, price, width, rewarded);
    if (callout) callout->autorelease();
    return callout;
}

// Stacks the card from the bottom: the base with button, bomb and price, then the placeholder with
// the category's name. Pieces whose image did not load are skipped one by one, so the rest of the
// card still appears.
WordSelectNewScreen::SpecialWordsPriceCallout::SpecialWordsPriceCallout(const std::string& buttonImage,
                                                                        const std::string&,
                                                                        const std::string& categoryName,
                                                                        int categoryId, int price,
                                                                        float width, bool rewarded)
    : _categoryName(categoryName), _categoryId(categoryId) {
    _base = PopupRowPieces::LoadImage("button_orange_base.png");
    _button = PopupRowPieces::LoadImage(buttonImage);
    _playerIcon = PopupRowPieces::LoadImage("button_player_small.png");
    _bombIcon = PopupRowPieces::LoadImage("icon_bomb_medium.png");
    _placeholder = PopupRowPieces::LoadImage("special-placeholder.png");
    _priceLabel = label(std::to_string(price), Fonts::GOTHAMNARROW_BOLD, 6.5f);
    _nameLabel = label(categoryName, Fonts::GOTHAMNARROW_BOLD, 8);
    // The children share z order 0, so this list is also the drawing order: the base has to come
    // first and the labels last.
    for (Node* child : std::initializer_list<Node*>{_base, _button, _playerIcon, _bombIcon, _placeholder,
                                                    _priceLabel, _nameLabel}) {
        if (child) addChild(child, 0);
    }
    if (_playerIcon) _playerIcon->setVisible(rewarded);
    if (_priceLabel) _priceLabel->setTextColor(Color4B::WHITE);
    if (_placeholder) {
        // Stretched to the exact card width: an image 80 wide on a card of 100 gets a scale of
        // 1.25.
        _placeholder->setScaleX(width / _placeholder->getContentSize().width);
        _placeholder->setScaleY(kPlaceholderHeight / _placeholder->getContentSize().height);
    }
    if (_nameLabel) {
        // A fixed width with height 0 makes a long name wrap, while the label's height grows with
        // its lines.
        _nameLabel->setDimensions(_placeholder ? _placeholder->getBoundingBox().size.width : width, 0);
        _nameLabel->setHorizontalAlignment(TextHAlignment::CENTER);
        _nameLabel->setTextColor(
            Color4B(kCategoryNameColour.r, kCategoryNameColour.g, kCategoryNameColour.b, 255));
    }
    const float baseHeight = _base ? _base->getBoundingBox().size.height : 0;
    const Vec2 basePosition(width / 2, _base ? _base->getContentSize().height / 2 : 0);
    if (_base) _base->setPosition(basePosition);
    for (Node* onBase : std::initializer_list<Node*>{_button, _bombIcon, _priceLabel}) {
        if (onBase) onBase->setPosition(basePosition);
    }
    if (_playerIcon)
        _playerIcon->setPosition(basePosition.x - DisplaySettings::DefaultMarginX, basePosition.y * 1.5f);
    if (_placeholder) {
        // The placeholder stands on the base's upper edge. With a base 20 high and a placeholder
        // of 40, its centre is at 40 and its top at 60, which is also the content height set
        // below.
        _placeholder->setPosition(width / 2, baseHeight + _placeholder->getBoundingBox().size.height / 2);
        if (_nameLabel)
            _nameLabel->setPosition(_placeholder->getPositionX(), _placeholder->getPositionY() + 5);
    }
    setContentSize(Size(width, baseHeight + kPlaceholderHeight));
}

WordSelectNewScreen::SpecialWordsPriceCallout::~SpecialWordsPriceCallout() = default;

// Works in the card's own coordinates, so a card that keepCalloutShown has made smaller still
// matches what is drawn. Base and placeholder together form the target; the other pieces do not
// count.
bool WordSelectNewScreen::SpecialWordsPriceCallout::containsPoint(Vec2 worldPoint) {
    const Vec2 local = convertToNodeSpace(worldPoint);
    return (_base && _base->getBoundingBox().containsPoint(local)) ||
           (_placeholder && _placeholder->getBoundingBox().containsPoint(local));
}

float WordSelectNewScreen::SpecialWordsPriceCallout::getBombIconWidth() {
    return _bombIcon ? _bombIcon->getBoundingBox().size.width : 0;
}

// --- Creation ---

WordSelectNewScreen* WordSelectNewScreen::create() {
    auto* screen = new (std::nothrow) WordSelectNewScreen();
    if (screen == nullptr) return nullptr;
    // Set before init, so that code running inside init can already reach the screen. If init
    // fails, the delete below clears it again.
    wordSelectNewScreenInstance = screen;
    if (screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

WordSelectNewScreen* WordSelectNewScreen::GetInstance() {
    return wordSelectNewScreenInstance;
}

// Undoes init: one unregistration per registered event type, and the release that pairs with the
// title bar's retain. A new event in init needs its counterpart here.
WordSelectNewScreen::~WordSelectNewScreen() {
    auto* events = EventManager::GetInstance();
    events->UnRegisterForEvent<WordSelectNewScreen, RefreshWordsEvent>(this,
                                                                       &WordSelectNewScreen::callbackfunc);
    events->UnRegisterForEvent<WordSelectNewScreen, TitleBarCoinRefreshEvent>(
        this, &WordSelectNewScreen::callbackfuncTitlebarUpdate);
    events->UnRegisterForEvent<WordSelectNewScreen, TitleBarBombRefreshEvent>(
        this, &WordSelectNewScreen::callbackfuncTitlebarUpdate);
    events->UnRegisterForEvent<WordSelectNewScreen, FreeCategoryRewardPlayedEvent>(
        this, &WordSelectNewScreen::callbackfunc);
    if (_titleBar) _titleBar->release();
    // A newer screen may have taken the slot already, and its pointer must not be wiped by the
    // older one's end.
    if (wordSelectNewScreenInstance == this) wordSelectNewScreenInstance = nullptr;
}

bool WordSelectNewScreen::init() {
    if (!AbstractGameboardScreen::init()) return false;
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    if (Sprite* background = PopupRowPieces::LoadImage("background_scribble.png")) {
        background->setAnchorPoint(Vec2::ZERO);
        // Width and height are scaled separately, so the picture covers the visible area at the
        // cost of its proportions.
        background->setScaleX(visible.width / background->getContentSize().width);
        background->setScaleY(visible.height / background->getContentSize().height);
        background->setPosition(origin);
        addChild(background);
    }
    _titleBar = TitleBar::createBar(TitleBar::DOUBLE);
    if (_titleBar) {
        // Kept for the screen's life: opening a special category takes the bar off the screen for a while.
        _titleBar->retain();
        _titleBar->setPosition(origin.x, origin.y + visible.height - _titleBar->getContentSize().height);
        _titleBar->ShowBackButton();
        _titleBar->ShowBombs(true, false);
        _titleBar->ShowCoins(true);
        _titleBar->ShowTitleText(text("draw_select_menu.main_title"));
        addChild(_titleBar, kTitleBarZOrder, kTitleBarName);
    }
    auto* events = EventManager::GetInstance();
    // The callbacks are overloaded, and the event type named here selects the one that is
    // registered.
    events->RegisterForEvent<WordSelectNewScreen, RefreshWordsEvent>(this,
                                                                     &WordSelectNewScreen::callbackfunc);
    events->RegisterForEvent<WordSelectNewScreen, TitleBarCoinRefreshEvent>(
        this, &WordSelectNewScreen::callbackfuncTitlebarUpdate);
    events->RegisterForEvent<WordSelectNewScreen, TitleBarBombRefreshEvent>(
        this, &WordSelectNewScreen::callbackfuncTitlebarUpdate);
    events->RegisterForEvent<WordSelectNewScreen, FreeCategoryRewardPlayedEvent>(
        this, &WordSelectNewScreen::callbackfunc);
    _touchListener = EventListenerTouchOneByOne::create();
    // Not swallowing leaves the touch for the scroll view and the menu rows, which lie under the
    // same finger.
    _touchListener->setSwallowTouches(false);
    _touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
    _eventWords = false;
    return true;
}

// --- Appearing ---

void WordSelectNewScreen::screenWillAppear() {
    GameboardModel* model = gameboard();
    _controller = model != nullptr ? model->getCurrentController() : nullptr;
    // The current controller may be of another kind, and the screen is then not handed over. For
    // the word choice, setScreen may call populateWords right here, so the words can be built
    // before the screen is seen.
    if (auto* controller = dynamic_cast<WordSelectNewController*>(_controller)) controller->setScreen(this);
}

void WordSelectNewScreen::screenDidAppear() {}

void WordSelectNewScreen::screenWillDisappear() {
    if (!_titleBar) return;
    _titleBar->UpdateBombsLabel();
    _titleBar->UpdateCoinsLabel();
}

void WordSelectNewScreen::detachFromScreen(Node* node) {
    if (node != nullptr && node->getParent() == this) removeChild(node, true);
}

// Takes down what hangs directly on the screen: event words, a special category's words and the
// lucky banner. The regular offer lives in the scroll view and stays, along with its pointers,
// until the next populateWords or showEventWords. The callout list is emptied in either case, so
// touches no longer find a card.
void WordSelectNewScreen::screenDidDisappear() {
    if (_wordMenu != nullptr && _wordMenu->getParent() == this) {
        detachFromScreen(_wordMenu);
        _wordMenu = nullptr;
    }
    if (_categoryHeader != nullptr && _categoryHeader->getParent() == this) {
        detachFromScreen(_categoryHeader);
        _categoryHeader = nullptr;
    }
    if (_luckyBanner != nullptr) {
        detachFromScreen(_luckyBanner);
        _luckyBanner = nullptr;
    }
    for (Node* callout : _callouts) detachFromScreen(callout);
    _callouts.clear();
}

void WordSelectNewScreen::backButtonHandler(Ref* sender) {
    if (_controller != nullptr) _controller->onBackButton(sender);
}

// --- The regular offer ---

WordSelectMenu* WordSelectNewScreen::regularMenu(uint32_t seed) const {
    WordListModel* words = wordList();
    const Size visible = Director::getInstance()->getVisibleSize();
    // Both populateWords and refreshWordList build the offer here, so kind and left position
    // agree. The left position is cut to a whole number: 330 / 40 gives 8. Without a word list the
    // menu is asked for with no words.
    return WordSelectMenu::create(
        words != nullptr ? words->getWordsForUser(seed, 2, false) : std::vector<WordListItem>{},
        WordSelectMenu::kRegularOffer, static_cast<int>(visible.width / 40));
}

void WordSelectNewScreen::populateWords(unsigned int seed) {
    // The pointers below lead to nodes inside the scroll view and do not keep them alive, so they
    // have to be cleared together with it. A new field that points into the scroll view belongs in
    // this list too.
    if (_scrollView != nullptr) {
        _scrollView->removeAllChildren();
        _scrollView->removeFromParentAndCleanup(true);
        _scrollView = nullptr;
        _wordMenu = nullptr;
        _categoryHeader = nullptr;
        _eventDrawMenu = nullptr;
        _callouts.clear();
        _tipBubble = _tipText = _tipArrow = nullptr;
    }
    // Once event words have been opened, coming back shows them again and the seed is ignored.
    // onWordSelected ends that mode.
    if (_eventWords) {
        showEventWords(false);
        return;
    }
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    _scrollView = ui::ScrollView::create();
    _scrollView->setContentSize(visible);
    // The content is a fifth taller than the window: 480 high gives 576, so there are 96 points to
    // scroll.
    _scrollView->setInnerContainerSize(Size(visible.width, visible.height * 1.2f));
    // The view starts at y 0, not at the visible origin, so positions inside it must add origin.y
    // where they should follow the visible area.
    _scrollView->setPosition(Vec2(origin.x, 0));
    _scrollView->setDirection(ui::ScrollView::Direction::VERTICAL);
    _scrollView->setTouchEnabled(true);
    _scrollView->setBounceEnabled(true);
    // Rows and cards are then drawn even where they reach beyond the view's frame.
    _scrollView->setClippingEnabled(false);
    _scrollView->setScrollBarPositionFromCornerForVertical(Vec2(2, 5));
    _scrollView->setScrollBarWidth(4);
    _scrollView->setSwallowTouches(false);
    addChild(_scrollView);
    // Opening a special category took the bar off; the retained bar is put back here.
    if (_titleBar != nullptr && getChildByName(kTitleBarName) == nullptr) {
        addChild(_titleBar, kTitleBarZOrder, kTitleBarName);
    }
    // Remembered so that a later refresh can be checked against the offer now shown.
    _shownSeed = seed;
    if (KDEventsManager::IsEventsEnabled()) {
        _eventDrawMenu = SpecialEventDrawMenu::create();
        hideWordSelectTitleBar(false);
    }
    if (_eventDrawMenu != nullptr) {
        _eventDrawMenu->setPosition(origin.x, visible.height);
        _eventDrawMenu->setPositionX(0);
        _scrollView->addChild(_eventDrawMenu);
    }
    _wordMenu = regularMenu(seed);
    // Without a word menu the categories are not built either.
    if (_wordMenu == nullptr) return;
    const float dmy = DisplaySettings::DoubleMarginY;
    const float t = _titleBar != nullptr ? _titleBar->getContentSize().height : 0;
    const float m = _wordMenu->getContentSize().height;
    // The word menu's builder starts its rows from the visible area's origin, the banner's rows start
    // at the banner's y: the banner takes the origin too, or on a window whose visible area starts above
    // y 0 the words would slide over it by that much.
    if (_eventDrawMenu == nullptr) {
        // With a visible height of 460 and a title bar of 50 this gives 200 - 100 = 100.
        _wordMenu->setPositionY(visible.height / 2.3f - 2 * t);
    } else if (EventMenuBelowWords()) {
        const float e = _eventDrawMenu->getContentSize().height;
        _wordMenu->setPositionY(0 - e / 2 + 4 * dmy);
        _eventDrawMenu->setPositionY(origin.y + visible.height + 2.5f * dmy);
    } else {
        _wordMenu->setPositionY(dmy + visible.height / 2.3f - 2 * t);
        _eventDrawMenu->setPositionY(origin.y + visible.height - m + 2 * dmy);
    }
    _wordMenu->setPositionX(0);
    _scrollView->addChild(_wordMenu);
    // The categories are drawn from the clock and not from the offer's seed, so returning to the
    // same words can bring other categories.
    WordOfferRandom::SeedFromClock();
    buildCategories(_eventDrawMenu != nullptr);
}

// The result differs from the seed passed in. Without match data the draw alone makes the seed.
uint32_t WordSelectNewScreen::DrawRefreshSeed(uint32_t replaced) {
    auto* match = Model::sharedModel()->get<MatchData>(Model::MATCH_DATA);
    const uint32_t unique = match != nullptr ? match->getUniqueValueForMatch() : 0;
    WordOfferRandom::SeedFromClock();
    uint32_t seed = unique + static_cast<uint32_t>(WordOfferRandom::Draw());
    // Seeded within the same second as the offer it replaces, the generator repeats that offer's draw:
    // the coins would buy the same words again.
    if (seed == replaced) seed += static_cast<uint32_t>(WordOfferRandom::Draw());
    // The extra draw may be 0 and leave the seed unchanged; adding one then settles it. If 100 is
    // replaced, the draws gave 100 again and the extra draw is 0, the result is 101.
    if (seed == replaced) ++seed;
    return seed;
}

unsigned int WordSelectNewScreen::refreshWordList() {
    // Event words and the words of a special category also use _wordMenu, so the pointer alone
    // does not tell whether the regular offer is showing.
    const bool regularShown = _wordMenu != nullptr && _scrollView != nullptr && !_eventWords &&
                              _wordMenu->getKind() == WordSelectMenu::kRegularOffer;
    _refreshSeed = DrawRefreshSeed(_shownSeed);
    _shownSeed = _refreshSeed;
    // Without the regular offer on screen the seed waits for the next populateWords.
    if (!regularShown) return _refreshSeed;
    // Only the menu is exchanged. Taking over its position keeps the banner, the header and the
    // cards as they are and saves a new layout.
    const Vec2 position = _wordMenu->getPosition();
    _wordMenu->removeFromParentAndCleanup(true);
    _wordMenu = regularMenu(_refreshSeed);
    if (_wordMenu != nullptr) {
        _wordMenu->setPosition(position);
        _scrollView->addChild(_wordMenu);
    }
    return _refreshSeed;
}

// Called with true after a refresh and with false when populateWords comes back to event words.
// Both build the menu from the current event list, directly on the screen and without a scroll
// view.
void WordSelectNewScreen::showEventWords(bool refreshed) {
    if (_scrollView != nullptr) {
        _scrollView->removeAllChildren();
        _scrollView->removeFromParentAndCleanup(true);
        _scrollView = nullptr;
        _eventDrawMenu = nullptr;
        _categoryHeader = nullptr;
        _callouts.clear();
        _tipBubble = _tipText = _tipArrow = nullptr;
        // Must be cleared in this block: the menu went away with the scroll view, and the next
        // block would otherwise work on a removed node.
        _wordMenu = nullptr;
    }
    // Reached when the menu hangs on the screen itself, as it does when event words are refreshed.
    if (_wordMenu != nullptr) {
        _wordMenu->removeFromParentAndCleanup(true);
        _wordMenu = nullptr;
    }
    const WordChoiceLinks& links = WordChoiceLinks::Get();
    // The refresh has to run before the list is read below, or the old words would be shown again.
    // The links may be unset: the refresh is then skipped and the word list is empty.
    if (refreshed && links.refreshEventWords) links.refreshEventWords();
    _wordMenu = WordSelectMenu::create(
        links.eventWordsToDraw ? links.eventWordsToDraw() : std::vector<WordListItem>{},
        refreshed ? WordSelectMenu::kRefreshedEventWords : WordSelectMenu::kEventWords, 0);
    if (_wordMenu == nullptr) return;
    // Lowered by a third of its height: a menu 300 high moves down by 100.
    _wordMenu->setPositionY(_wordMenu->getPositionY() - _wordMenu->getContentSize().height / 3);
    _eventWords = true;
    addChild(_wordMenu);
}

void WordSelectNewScreen::hideWordSelectTitleBar(bool hide) {
    if (_titleBar) _titleBar->setVisible(!hide);
}

// Tells the controller that the offer is used up, so that its next start draws a new seed, and
// leaves the event mode. The controller is taken from the model at this moment and not from the
// stored pointer.
void WordSelectNewScreen::onWordSelected(WordListItem item) {
    GameboardModel* model = gameboard();
    if (auto* controller =
            dynamic_cast<WordSelectNewController*>(model ? model->getCurrentController() : nullptr)) {
        controller->onWordSelect(nullptr);
    }
    // This block does nothing but log. The price comes from the word list and not from _priceMap,
    // so a category offered free by the single card is logged with its listed price.
    if (item.difficulty == 3 && CanShowRewardedCategory()) {
        const WordListCategory category = wordList()->getCategoryById(_selectedSpecialCategory);
        XTracker::GetTracker()->LogCount("flows", "game_actions", "special_word", "category_picked",
                                         category.price == 0 ? "w2e" : "", category.category.c_str());
    }
    _eventWords = false;
}

// --- Special categories ---

bool WordSelectNewScreen::CanShowRewardedCategory() {
    const int variant =
        ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::W2E_FREE_CATEGORY);
    // Setting bit 2 makes values 1 and 3 pass: both give 3, while 0 and 2 give 2. Other bits set
    // in the low 16 make it fail.
    const bool inVariant = (static_cast<int16_t>(variant) | 2) == 3;
    return inVariant && GameConstants::GetEnableW2ECategory() && GameSettings::GetIsFreeVersion();
}

// Places the header and up to three cards below it. A player who still has one of the two
// tutorials to see gets a single free card with a tooltip instead.
void WordSelectNewScreen::buildCategories(bool withBanner) {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float dmx = DisplaySettings::DefaultMarginX;
    const float dmy = DisplaySettings::DoubleMarginY;
    _categoryHeader = label(text("category_menu.header"), Fonts::GOTHAM_BLACK, 12);
    if (_categoryHeader == nullptr) return;
    _categoryHeader->enableShadow(DisplaySettings::FadeHalfBlack,
                                  Size(0, DisplaySettings::isIPad ? 0.1f : 0.5f), 0);
    // With a height of 480 and a DoubleMarginY of 8, the header stands at 192 + 24 = 216 with the
    // banner and at 320 - 8 = 312 without it.
    const float headerY = withBanner ? visible.height / 2.5f + 3 * dmy : visible.height / 1.5f - dmy;
    _categoryHeader->setPosition(visible.width / 2, headerY);
    _scrollView->addChild(_categoryHeader, 1);

    WordListModel* words = wordList();
    const std::vector<WordListCategory> categories =
        words != nullptr
            ? words->getCategoriesForUser(static_cast<uint64_t>(WordOfferRandom::Draw()), 3, false)
            : std::vector<WordListCategory>{};
    const bool free = GameSettings::GetIsFreeVersion();
    const bool seen16 = Tutorial::HasSeenTutorialPopup(kCategoriesTutorial);
    const bool videoTutorialDue = !Tutorial::HasSeenTutorialPopup(kVideoCategoryTutorial) && free;
    const bool single = videoTutorialDue || !seen16;
    // Kept for showWordsInSpecialCategory, which marks a tutorial as seen only if the card was
    // opened from this single layout.
    _singleCallout = single;
    const int count = single ? 1 : std::min(static_cast<int>(categories.size()), 3);
    // A single card sets count to 1 even for an empty list, so this return protects the access to
    // the first category. The header stays without cards.
    if (categories.empty()) return;
    const float width = count == 1   ? DisplaySettings::SpecialBubbleWidth1
                        : count == 2 ? DisplaySettings::SpecialBubbleWidth2
                                     : DisplaySettings::SpecialBubbleWidth3;
    // A single card gets half the width and the other half is left for the tooltip. With 320
    // visible and margins of 10, its centre is at 10 + 75 = 85; three cards have slots of 100 and
    // centres at 60, 160 and 260.
    const float slot = (visible.width - 2 * dmx) / (single ? 2 : count);
    const float headerHeight = _categoryHeader->getContentSize().height;
    for (int i = 0; i < count; ++i) {
        const WordListCategory& category = categories[static_cast<size_t>(i)];
        const int price = single ? 0 : category.price;
        std::string button = "button_green_small.png";
        bool rewarded = false;
        // Orange means a price in bombs. A free card is blue with the player icon when the first
        // tutorial is seen and the version is free, and green otherwise.
        if (price > 0) {
            button = "button_orange_small.png";
        } else if (seen16 && free) {
            button = "button_blue_small.png";
            rewarded = true;
        }
        auto* callout = SpecialWordsPriceCallout::create(button, "special-placeholder.png", category.category,
                                                         category.id, price, width, rewarded);
        if (callout == nullptr) continue;
        // The price shown on the card is the one charged on a tap, including the 0 of a tutorial
        // card.
        _priceMap[category.id] = price;
        callout->setAnchorPoint(Vec2(0.5f, 0.5f));
        callout->setPosition(dmx + slot / 2 * (2 * i + 1), headerY - 3 * headerHeight);
        // Must follow the anchor and the position, which it corrects, and come before
        // buildToolTip, which measures the finished card.
        keepCalloutShown(callout, headerY - headerHeight / 2);
        _scrollView->addChild(callout);
        _callouts.pushBack(callout);
        if (single && !isShowingToolTip()) buildToolTip(callout, seen16 && videoTutorialDue);
    }
}

// A card stays between the header and the window's bottom as the screen opens: on a wide, low window
// it ran off the bottom. Where that room is lower than the card, the card is drawn smaller.
void WordSelectNewScreen::keepCalloutShown(Node* callout, float headerBottom) const {
    const float margin = DisplaySettings::DoubleMarginY / 2;
    // The list opens at its top; the scroll view stands on the window's bottom, under the visible area.
    const float bottom = _scrollView->getInnerContainerSize().height - _scrollView->getContentSize().height +
                         Director::getInstance()->getVisibleOrigin().y + margin;
    // With an inner height of 576, a view of 480, an origin of 0 and a margin of 4, the lowest
    // point allowed is 100. A header bottom at 300 leaves 196: a card 245 high is scaled by 0.8
    // and its centre may not go below 198.
    const float room = headerBottom - margin - bottom;
    const float height = callout->getContentSize().height;
    // Without height or room there is no usable scale, and the card stays where it was placed.
    if (height <= 0 || room <= 0) return;
    if (height > room) callout->setScale(room / height);
    const float drawn = height * callout->getScale();
    // The card is moved upward if needed, not downward. The sum assumes an anchor in the middle.
    if (callout->getPositionY() - drawn / 2 < bottom) callout->setPositionY(bottom + drawn / 2);
}

// Draws the bubble to the right of the card at the card's size, the arrow between them and the
// text on top. The three are added at the end, so a missing image or font leaves no half tooltip
// behind.
void WordSelectNewScreen::buildToolTip(Node* callout, bool videoTutorial) {
    Sprite* bubble = PopupRowPieces::LoadImage("tooltip-bubbleOrig.png");
    Sprite* arrow = PopupRowPieces::LoadImage("tooltip-arrow-head.png");
    if (bubble == nullptr || arrow == nullptr) return;
    const Rect box = callout->getBoundingBox();
    bubble->setAnchorPoint(Vec2(0, 0.5f));
    // The card is anchored in its middle, so half its drawn width plus 5 leaves a gap of five
    // points.
    bubble->setPosition(callout->getPositionX() + box.size.width / 2 + 5, callout->getPositionY());
    bubble->setScaleX(box.size.width / bubble->getContentSize().width);
    bubble->setScaleY(box.size.height / bubble->getContentSize().height);
    arrow->setAnchorPoint(Vec2(1, 0.5f));
    arrow->setPosition(bubble->getPositionX(),
                       bubble->getBoundingBox().getMinY() + 2 * DisplaySettings::DoubleMarginY);
    // The cast holds because buildCategories passes only callouts. The arrow is drawn as wide and
    // as high as half the bomb icon.
    const float half = static_cast<SpecialWordsPriceCallout*>(callout)->getBombIconWidth() / 2;
    arrow->setScaleX(half / arrow->getContentSize().width);
    arrow->setScaleY(half / arrow->getContentSize().height);
    const std::string tip = text(videoTutorial ? "tooltip.category_w2e" : "tooltip.category_bomb");
    Label* tipLabel =
        Label::createWithTTF(tip, Fonts::GOTHAMNARROW_MEDIUM, 6, Size(bubble->getBoundingBox().size.width, 0),
                             TextHAlignment::CENTER);
    if (tipLabel == nullptr) return;
    // The text is as wide as the bubble and anchored in its middle, while the bubble is anchored
    // at its left edge, hence the half width.
    tipLabel->setPosition(bubble->getPositionX() + tipLabel->getContentSize().width / 2,
                          bubble->getPositionY());
    _scrollView->addChild(bubble, 0, kTipBubbleName);
    _scrollView->addChild(tipLabel);
    _scrollView->addChild(arrow);
    _tipBubble = bubble;
    _tipText = tipLabel;
    _tipArrow = arrow;
}

bool WordSelectNewScreen::isShowingToolTip() {
    return getChildByName(kTipBubbleName) != nullptr;
}

void WordSelectNewScreen::removeToolTip() {
    for (Node** tip : {&_tipBubble, &_tipArrow, &_tipText}) {
        if (*tip != nullptr && (*tip)->getParent() == this) removeChild(*tip, true);
        *tip = nullptr;
    }
}

bool WordSelectNewScreen::onTouchBegan(Touch* touch, Event*) {
    for (Node* node : _callouts) {
        if (!static_cast<SpecialWordsPriceCallout*>(node)->containsPoint(touch->getLocation())) continue;
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
        break;
    }
    // Claimed even when no card is hit, so onTouchEnded follows in any case; a finger that starts
    // elsewhere and is lifted over a card opens it.
    return true;
}

void WordSelectNewScreen::onTouchEnded(Touch* touch, Event*) {
    // The screen stays under the finger while the next state slides in: a category opened then would
    // spend bombs and rename the category of a word already taken.
    GameboardModel* current = gameboard();
    if (current == nullptr || current->getState() != GameboardModel::STATE_WORD_SELECT) return;
    for (Node* node : _callouts) {
        auto* callout = static_cast<SpecialWordsPriceCallout*>(node);
        if (!callout->containsPoint(touch->getLocation())) continue;
        // Read before the category is opened, since that empties _callouts and may free the card.
        const int id = callout->getCategoryId();
        GameboardModel* model = gameboard();
        model->setSelectedWordCategory(id);
        model->setCategory(callout->getCategoryName());
        if (wordSelectNewScreenInstance != nullptr)
            wordSelectNewScreenInstance->showWordsInSpecialCategory(id);
        _controller = model->getCurrentController();
        if (auto* controller = dynamic_cast<WordSelectNewController*>(_controller)) {
            controller->onSpecialCategorySelect(nullptr);
        }
        // Opening the category may have cleared the list this loop walks, so it must not go on.
        return;
    }
}

void WordSelectNewScreen::showWordsInSpecialCategory(int categoryId) {
    // An id without an entry reads as price 0 and is added to the map.
    const int price = _priceMap[categoryId];
    _selectedSpecialCategory = categoryId;
    CurrencyManager* currency = CurrencyManager::GetInstance();
    // Having exactly the price is enough: 3 bombs pay for a price of 3. With too few, the purchase
    // popup opens, nothing is spent and the cards stay.
    if (price > currency->getBombCount()) {
        if (BuyBomb* popup = BuyBomb::create()) addChild(popup, kBuyBombZOrder);
        return;
    }
    // Read before the tutorial is marked below, so the whole opening works with the state the card
    // was shown in.
    const bool seen16 = Tutorial::HasSeenTutorialPopup(kCategoriesTutorial);
    bool rewarded = false;
    if (price > 0) {
        currency->ConsumeBomb(price);
    } else {
        // A video is offered for a free category when the experiment allows it, the first tutorial
        // has been seen and an ad is ready. Otherwise the category opens without one.
        rewarded = CanShowRewardedCategory() && seen16 && AdManager::IsWordAdAvailable();
    }
    // Removed without cleanup, because the same bar is added again by populateWords. The screen's
    // own reference keeps it alive meanwhile.
    if (_titleBar != nullptr && _titleBar->getParent() == this) removeChild(_titleBar, false);
    if (_scrollView != nullptr) {
        _scrollView->removeAllChildren();
        _scrollView->removeFromParentAndCleanup(true);
        _scrollView = nullptr;
        _wordMenu = nullptr;
        _categoryHeader = nullptr;
        _eventDrawMenu = nullptr;
        _tipBubble = _tipText = _tipArrow = nullptr;
    }
    _callouts.clear();
    logCategoryShown(categoryId, rewarded);
    // With a video, the words wait for FreeCategoryRewardPlayedEvent, whose callback schedules the
    // same step. Without one they are scheduled here.
    if (rewarded) {
        AdManager::PlayWordRewardAd();
    } else {
        scheduleOnce(CC_SCHEDULE_SELECTOR(WordSelectNewScreen::enableWordSelectMenu), kCategoryWordsDelay);
        // The banner appears for a free category that opened without a video in the free version,
        // once the first tutorial has been seen.
        if (price == 0 && seen16 && GameSettings::GetIsFreeVersion()) {
            _luckyBanner =
                W2ELuckyCategory::create("blue_strip.png", "blue_strip_corner.png", "button_icon_news.png");
            const Size visible = Director::getInstance()->getVisibleSize();
            _luckyBanner->setPosition(DisplaySettings::Origin.x,
                                      visible.height - _luckyBanner->getContentSize().height / 2);
            addChild(_luckyBanner, kLuckyBannerZOrder, kLuckyBannerName);
        }
    }
    if (!_singleCallout) return;
    // One opening marks one tutorial, using the earlier value of seen16: the first marks the
    // categories and a later one the video category.
    if (!seen16) {
        Tutorial::SetTutorialPopupSeen(kCategoriesTutorial);
    } else if (!Tutorial::HasSeenTutorialPopup(kVideoCategoryTutorial)) {
        Tutorial::SetTutorialPopupSeen(kVideoCategoryTutorial);
    }
    removeToolTip();
}

// Runs after the delay, so it takes the category from _selectedSpecialCategory and not from a
// parameter. The menu goes directly on the screen, where screenDidDisappear removes it.
void WordSelectNewScreen::enableWordSelectMenu(float) {
    bool ok = false;
    WordListModel* words = wordList();
    _wordMenu =
        WordSelectMenu::create(words != nullptr ? words->getWordsInCategory(_selectedSpecialCategory, ok)
                                                : std::vector<WordListItem>{},
                               WordSelectMenu::kSpecialCategory, 0);
    if (_wordMenu != nullptr) addChild(_wordMenu);
    SoundManager::GetInstance()->PlaySound(SoundTrackExplosion);
}

// --- Typed events ---

void WordSelectNewScreen::callbackfunc(RefreshWordsEvent* event) {
    if (event != nullptr) refreshWordList();
}

void WordSelectNewScreen::callbackfuncTitlebarUpdate(TitleBarCoinRefreshEvent* event) {
    if (event != nullptr && _titleBar != nullptr) _titleBar->UpdateCoinsLabel();
}

void WordSelectNewScreen::callbackfuncTitlebarUpdate(TitleBarBombRefreshEvent* event) {
    if (event != nullptr && _titleBar != nullptr) _titleBar->UpdateBombsLabel();
}

// The category chosen before the video is still in _selectedSpecialCategory, so the event itself
// is not needed.
void WordSelectNewScreen::callbackfunc(FreeCategoryRewardPlayedEvent*) {
    scheduleOnce(CC_SCHEDULE_SELECTOR(WordSelectNewScreen::enableWordSelectMenu), kCategoryWordsDelay);
}
