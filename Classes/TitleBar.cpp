/*
 * Builds the bar at the top of a screen from a background strip, in some types an info strip or a
 * shadow, and the logo, counters, timer, buttons or title that the screen asks for. createBar has
 * to come first, because many Show methods measure its top strip. Counter updates read
 * CurrencyManager and then run Layout again, which skips a counter that is not built yet. Shop,
 * about and settings taps are dropped while the main-screen tray is open; otherwise they change
 * the gameboard state or put a menu layer over the scene.
 */
#include "TitleBar.h"

#include <algorithm>
#include <string>

#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/MenuItemFont.h"
#include "2d/MenuItemImage.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "CurrencyManager.h"
#include "AboutMenu.h"
#include "AdManager.h"
#include "BundleFrame.h"
#include "DisplaySettings.h"
#include "GameSettingsMenu.h"
#include "EventManager.h"
#include "Fonts.h"
#include "GameConstants.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "RealignUIEvent.h"
#include "TitleBarIsChangingEvent.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/ui/CustomButton.h"

using cocos2d::Color3B;
using cocos2d::Color4B;
using cocos2d::Size;
using cocos2d::Vec2;

namespace {

const Color3B kCoinColour(200, 143, 0);
const Color3B kBombColour(166, 166, 166);
const Size kShadowOffset(0, -0.05f);

// Callers use the result without a null check and so depend on getting a placeholder when the
// frame is missing.
cocos2d::Sprite* frameSprite(const char* name) {
    return BundleFrame::SpriteOrPlaceholder(name);
}

GameboardModel* gameboardModel() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

// Makes the hidden twin of a counter. It is not drawn, but layoutCoins and layoutBombs take its
// width to place the visible label and its neighbours, so both must hold the same digits. The
// static font name is set first because create uses it, and it stays in force for menu items
// created later elsewhere.
cocos2d::MenuItemFont* countItem(int count, const Color3B& colour) {
    cocos2d::MenuItemFont::setFontName(Fonts::GOTHAMNARROW_BOLD);
    cocos2d::MenuItemFont* item = cocos2d::MenuItemFont::create(std::to_string(count));
    item->setFontNameObj(Fonts::GOTHAMNARROW_BOLD);
    item->setFontSizeObj(9);
    item->setColor(colour);
    item->setVisible(false);
    return item;
}

cocos2d::Label* countLabel(int count, const Color3B& colour) {
    cocos2d::Label* label = cocos2d::Label::createWithTTF(std::to_string(count), Fonts::GOTHAM_BLACK, 7);
    label->setTextColor(Color4B(colour.r, colour.g, colour.b, 255));
    label->enableShadow(Color4B::WHITE, kShadowOffset, 0);
    return label;
}

cocos2d::MenuItemImage* iconItem(const char* frameName) {
    cocos2d::MenuItemImage* item = cocos2d::MenuItemImage::create();
    item->setNormalSpriteFrame(BundleFrame::FrameOrPlaceholder(frameName));
    return item;
}

// Touches the direct children and not the node itself, so that a child added afterwards, such as
// the bomb spinner, can still be seen.
void setChildrenVisible(cocos2d::Node* node, bool visible) {
    for (cocos2d::Node* child : node->getChildren()) child->setVisible(visible);
}

}  // namespace

// One set of links for all bars, created on first use. isBlockedByTray reads the tray check from
// it at the time of a tap, so the check may be plugged in after a bar has been made.
TitleBar::Links& TitleBar::GetLinks() {
    static Links links;
    return links;
}

// The bar is autoreleased, so the caller has to add it to a parent or retain it. Both double types
// build the same bar; the remaining types give a single one, and only SINGLE_SHADOW adds the
// shadow.
TitleBar* TitleBar::createBar(BarType type) {
    auto* bar = new TitleBar();
    bar->init();
    bar->autorelease();
    bar->setAnchorPoint(Vec2::ZERO);
    const Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    if (type == DOUBLE || type == DOUBLE_ALT) {
        bar->buildDoubleBar(visible);
    } else {
        bar->buildSingleBar(visible, type == SINGLE_SHADOW);
    }
    return bar;
}

// Only a double bar registers for the event, so the flag keeps a single bar from unregistering
// something it never registered.
TitleBar::~TitleBar() {
    if (m_listensForInventory)
        EventManager::GetInstance()->UnRegisterForEvent(this, &TitleBar::ClearBombLabel);
}

void TitleBar::buildDoubleBar(const Size& visible) {
    topStrip = frameSprite("topbar_stretcher2.png");
    topStrip->setAnchorPoint(Vec2::ZERO);
    // The scale is the wanted size over the picture's own: a picture 8 wide on a screen 320 wide
    // is scaled by 40.
    topStrip->setScaleX(visible.width / topStrip->getContentSize().width);
    topStrip->setScaleY(DisplaySettings::MainMenuTitleBarHeight / topStrip->getContentSize().height);
    addChild(topStrip);
    // Both strips start at the bottom left, and this one is added second, so it covers the lower
    // 37 percent of the top strip. At a bar height of 40 that is 14.8. It adds nothing to the
    // height of the bar, which is why the content size below comes from the top strip alone.
    infoStrip = frameSprite("infobar_stretcher.png");
    infoStrip->setAnchorPoint(Vec2::ZERO);
    infoStrip->setScaleX(visible.width / infoStrip->getContentSize().width);
    infoStrip->setScaleY(0.37f * DisplaySettings::MainMenuTitleBarHeight /
                         infoStrip->getContentSize().height);
    addChild(infoStrip);
    setContentSize(topStrip->getBoundingBox().size);
    EventManager::GetInstance()->RegisterForEvent(this, &TitleBar::ClearBombLabel);
    m_listensForInventory = true;
}

// Unlike the double bar, the strip is stretched only sideways and keeps the height of its picture.
void TitleBar::buildSingleBar(const Size& visible, bool withShadow) {
    topStrip = frameSprite("topbar_stretcher2.png");
    topStrip->setAnchorPoint(Vec2::ZERO);
    topStrip->setScaleX(visible.width / topStrip->getContentSize().width);
    setContentSize(topStrip->getBoundingBox().size);
    if (withShadow) {
        cocos2d::Sprite* shadow = frameSprite("main_shadow_stretcher.png");
        shadow->setFlippedY(true);
        shadow->setAnchorPoint(Vec2::ZERO);
        shadow->setScaleX(visible.width / shadow->getContentSize().width);
        shadow->setScaleY(0.6f * DisplaySettings::MainMenuTitleBarHeight / shadow->getContentSize().height);
        // Uses the scaled height, so this has to follow setScaleY. The shadow is also added before
        // the strip, which therefore draws over it, and it does not count towards the content
        // size.
        shadow->setPositionY(DisplaySettings::MainShadowOffset - 0.5f * shadow->getBoundingBox().size.height);
        addChild(shadow);
    }
    addChild(topStrip);
}

// Zero without an info strip, which lets the same position formulas serve single and double bars.
float TitleBar::infoStripHeight() const {
    return infoStrip ? infoStrip->getBoundingBox().size.height : 0.0f;
}

float TitleBar::bandMiddle() const {
    // The middle of the part that the info strip leaves free: with a top strip of 40 and an info
    // strip of 14.8 this is 27.4, halfway between 14.8 and 40. On a single bar it is simply the
    // middle of the strip.
    return topStrip->getPositionY() + (topStrip->getBoundingBox().size.height + infoStripHeight()) * 0.5f;
}

float TitleBar::infoMiddle() const {
    return infoStrip ? infoStrip->getPositionY() + infoStripHeight() * 0.5f : 0.0f;
}

// The click listener keeps a bare pointer to the bar, so the bar must outlive the button's use.
// Callers in this class pass themselves and add the button as their own child. A null target gives
// a button without a listener, as the badge counter needs.
CustomButton* TitleBar::makeButton(const std::string& normal, const std::string& selected,
                                   void (TitleBar::*target)(cocos2d::Ref*), TitleBar* bar) {
    CustomButton* button =
        CustomButton::create(normal, selected, "", cocos2d::ui::Widget::TextureResType::PLIST);
    if (target)
        button->addClickEventListener([bar, target](cocos2d::Ref* sender) { (bar->*target)(sender); });
    return button;
}

void TitleBar::ShowLogo() {
    logoSprite = frameSprite("kvt_logo.png");
    logoSprite->setAnchorPoint(Vec2(0.5f, 0));
    logoSprite->setScaleY(DisplaySettings::MainMenuTitleBarHeight / logoSprite->getContentSize().height);
    logoSprite->setPosition(DisplaySettings::VisibleSize.width * 0.5f, 0);
    addChild(logoSprite);
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](cocos2d::Touch* touch, cocos2d::Event* event) {
        return onTouchBeganCallback(touch, event);
    };
    // Tying the listener to the logo gives it the logo's place in the drawing order and ends it
    // together with that sprite. Touches are swallowed only when onTouchBeganCallback returns
    // true, so a touch beside the logo reaches whatever lies below.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, logoSprite);
}

bool TitleBar::onTouchBeganCallback(cocos2d::Touch* touch, cocos2d::Event*) {
    if (!logoSprite) return false;
    // A bounding box is expressed in the parent's coordinates, so the touch is converted to the
    // parent's space and not to the logo's own.
    const Vec2 location = logoSprite->getParent()->convertToNodeSpace(touch->getLocation());
    if (!logoSprite->getBoundingBox().containsPoint(location)) return false;
    RealignUIEvent event;
    EventManager::GetInstance()->FireEvent(&event);
    return true;
}

// The count exists twice, as a hidden item for measuring and as the label that is drawn. Layout
// comes last because layoutCoins does nothing until the icon, both counts and the plus button
// exist.
void TitleBar::ShowCoins(bool showShopButtons) {
    const int coins = CurrencyManager::GetInstance()->getCoinCount();
    coinIcon = iconItem("icon_coin_small.png");
    coinCountItem = countItem(coins, kCoinColour);
    coinLabel = countLabel(coins, kCoinColour);
    coinPlusButton =
        makeButton("button_plus_small.png", "button_plus_small.png", &TitleBar::showCoinShop, this);
    coinPlusButton->setVisible(showShopButtons);
    coinPlusButton->setHitAreaMultiplier(0.9f);
    coinHitButton = makeButton("button_icon_news.png", "button_icon_news.png", &TitleBar::showCoinShop, this);
    coinHitButton->setVisible(showShopButtons);
    coinHitButton->setHitAreaMultiplier(0.9f);
    // Transparent instead of hidden: a hidden widget takes no touches, while this one lets a tap
    // on the count itself open the shop. showShopButtons false hides it and so switches that off
    // as well.
    coinHitButton->setOpacity(0);
    addChild(coinHitButton);
    addChild(coinIcon);
    addChild(coinCountItem);
    addChild(coinLabel);
    addChild(coinPlusButton);
    Layout();
}

void TitleBar::ShowBombs(bool showShopButtons, bool forceSpinner) {
    const int bombs = CurrencyManager::GetInstance()->getBombCount();
    bombIcon = iconItem("icon_bomb_small.png");
    bombCountItem = countItem(bombs, kBombColour);
    // Serves as a container. The count and the spinner are both its children and take turns being
    // visible, while the holder stays visible and carries them to their common position.
    bombLabelHolder = cocos2d::Label::createWithTTF("", Fonts::GOTHAM_BLACK, 8);
    bombLabel = countLabel(bombs, kBombColour);
    bombLabelHolder->addChild(bombLabel);
    // The unset value means that the count is not known yet. forceSpinner asks for the same look
    // even when a count is at hand.
    if (bombs == GameConstants::GetDefaultUnsetBombvalue() || forceSpinner) {
        // Hiding must precede adding the spinner, which would otherwise be hidden along with the
        // count.
        setChildrenVisible(bombLabelHolder, false);
        addBombSpinner();
    }
    bombPlusButton =
        makeButton("button_plus_small.png", "button_plus_small.png", &TitleBar::showBombsShop, this);
    bombPlusButton->setHitAreaMultiplier(0.9f);
    bombPlusButton->setVisible(showShopButtons);
    bombHitButton =
        makeButton("button_icon_news.png", "button_icon_news.png", &TitleBar::showBombsShop, this);
    bombHitButton->setHitAreaMultiplier(0.9f);
    bombHitButton->setVisible(showShopButtons);
    bombHitButton->setOpacity(0);
    addChild(bombHitButton);
    addChild(bombPlusButton);
    addChild(bombCountItem);
    addChild(bombLabelHolder);
    addChild(bombIcon);
    Layout();
}

// Needs bombCountItem, bombLabelHolder and bombLabel to exist already. It does not look for an
// earlier spinner, so callers have to make sure that there is none.
void TitleBar::addBombSpinner() {
    cocos2d::Sprite* spinner = frameSprite("loading_spinner.png");
    spinner->runAction(cocos2d::RepeatForever::create(cocos2d::RotateBy::create(0.8f, 180)));
    spinner->setColor(Color3B::BLACK);
    // Fits the spinner to the height of the count: a picture 48 high beside a count 12 high is
    // scaled by 0.25.
    spinner->setScale(bombCountItem->getContentSize().height / spinner->getContentSize().height);
    const Size holder = bombLabelHolder->getContentSize();
    spinner->setPosition(holder.width * 0.5f, holder.height * 0.5f);
    // The name doubles as the state: a child called kSpinnerName in the holder means that the
    // count is being waited for. ClearBombLabel and removeBombSpinner both test for it.
    bombLabelHolder->addChild(spinner, 0, kSpinnerName);
    bombLabel->setVisible(false);
}

// Event handler that puts the bomb counter back into its waiting look. A double bar listens from
// its creation on, so the event can arrive before ShowBombs has made anything; the first check
// covers that.
void TitleBar::ClearBombLabel(TitleBarIsChangingEvent*) {
    if (!bombCountItem || !bombPlusButton) return;
    // The event may come again before a new count does, and a second spinner must not be put over
    // the first.
    if (bombLabelHolder->getChildByName(kSpinnerName)) return;
    setChildrenVisible(bombLabelHolder, false);
    addBombSpinner();
    bombPlusButton->setVisible(false);
}

void TitleBar::UpdateBombsLabel() {
    const int bombs = CurrencyManager::GetInstance()->getBombCount();
    // While the count is unknown, a spinner that is showing stays. Once it is known, the spinner
    // goes and both copies of the number get the same text. Layout runs in either case.
    if (bombLabelHolder && bombs != GameConstants::GetDefaultUnsetBombvalue()) {
        removeBombSpinner();
        bombCountItem->setString(std::to_string(bombs));
        if (bombLabel) bombLabel->setString(std::to_string(bombs));
    }
    Layout();
}

void TitleBar::removeBombSpinner() {
    if (!bombCountItem || !bombPlusButton) return;
    cocos2d::Node* spinner = bombLabelHolder->getChildByName(kSpinnerName);
    // Without a spinner the number is already showing, so nothing has to change back.
    if (!spinner) return;
    // Removed before the children are shown again, which leaves just the number to reappear.
    bombLabelHolder->removeChild(spinner, true);
    setChildrenVisible(bombLabelHolder, true);
    bombPlusButton->setVisible(true);
}

void TitleBar::SetButtonsTouch(bool enabled) {
    if (aboutButton) aboutButton->setTouchEnabled(enabled);
    if (rightButton) rightButton->setTouchEnabled(enabled);
}

void TitleBar::UpdateCoinsLabel() {
    if (coinCountItem) {
        // Both copies take the same string, because the visible label is placed by the hidden
        // item's width. Layout then follows, since going from 99 to 100 widens the count and
        // pushes the plus button to the right.
        const std::string coins = std::to_string(CurrencyManager::GetInstance()->getCoinCount());
        coinCountItem->setString(coins);
        if (coinLabel) coinLabel->setString(coins);
    }
    Layout();
}

void TitleBar::Layout() {
    layoutCoins();
    layoutBombs();
}

// Works from left to right: icon, count, plus button, each placed by its centre. ShowCoins creates
// the required parts together, so a bar without coins leaves at the first check.
void TitleBar::layoutCoins() {
    if (!coinIcon || !coinCountItem || !coinPlusButton || !coinLabel) return;
    coinIcon->setPosition(DisplaySettings::DoubleMarginX, infoMiddle());
    const float y = coinIcon->getPositionY();
    const float countWidth = coinCountItem->getContentSize().width;
    // Half widths are added because the positions are centres. With a margin of 12, an icon 10
    // wide and a count 18 wide, the count is centred at 12 + 5 + 9 = 26; a plus button 8 wide then
    // goes to 26 + 9 + 4 = 39.
    const float countX =
        coinIcon->getPositionX() + coinIcon->getContentSize().width * 0.5f + countWidth * 0.5f;
    coinCountItem->setPosition(countX, y);
    coinLabel->setPosition(countX, y);
    coinPlusButton->setPosition(
        Vec2(countX + countWidth * 0.5f + coinPlusButton->getContentSize().width * 0.5f, y));
    if (coinHitButton) coinHitButton->setPosition(Vec2(countX, coinPlusButton->getPositionY()));
}

// Works from the right edge inwards: plus button, count, icon. The plus button's place is used
// even while the button is hidden, so the count does not jump when it appears or goes.
void TitleBar::layoutBombs() {
    if (!bombPlusButton || !bombCountItem) return;
    bombPlusButton->setPosition(
        Vec2(DisplaySettings::VisibleSize.width - DisplaySettings::DoubleMarginX, infoMiddle()));
    const float y = bombPlusButton->getPositionY();
    const float countWidth = bombCountItem->getContentSize().width;
    // On a screen 320 wide with a margin of 12, the plus button is centred at 308, and a count 18
    // wide at 308 - 9 - 8 = 291.
    const float countX =
        bombPlusButton->getPositionX() - countWidth * 0.5f - 2 * DisplaySettings::DoubleMarginX / 3;
    bombCountItem->setPosition(countX, y);
    if (bombLabelHolder)
        bombLabelHolder->setPosition(countX, y - bombLabelHolder->getContentSize().height * 0.5f);
    // The icon stands clear of the count's left edge, however many digits the count has.
    if (bombIcon) {
        // With an icon 10 wide, a count 18 wide needs 9 + 5 = 14, which beats the margin of 12. A
        // count 6 wide needs only 8, so the margin applies and short counts keep an even distance.
        const float clear = countWidth * 0.5f + bombIcon->getContentSize().width * 0.5f;
        bombIcon->setPosition(countX - std::max(DisplaySettings::DoubleMarginX, clear), y);
    }
    if (bombHitButton) bombHitButton->setPosition(Vec2(countX, y));
}

void TitleBar::ShowTimer(bool visible) {
    // Label and icon are built on the first call, even when it asks for them to be hidden; later
    // calls only switch their visibility. SetTimerText has no effect before that first call.
    if (!timerLabel) {
        timerIcon = frameSprite("Timer.png");
        addChild(timerIcon);
        timerLabel =
            cocos2d::Label::createWithTTF("", Fonts::GOTHAMNARROW_BOLD, 6, Size::ZERO,
                                          cocos2d::TextHAlignment::CENTER, cocos2d::TextVAlignment::CENTER);
        const Color4B white = DisplaySettings::ColorWhite;
        timerLabel->setTextColor(white);
        timerLabel->setDimensions(DisplaySettings::GameScreenTitleBarHeight * 1.2f, 10);
        // Together with the fixed dimensions this makes a long text smaller instead of letting it
        // grow out of its box, so the position computed below stays right for later texts.
        timerLabel->setOverflow(cocos2d::Label::Overflow::SHRINK);
        addChild(timerLabel);
        const Size box = timerLabel->getDimensions();
        // The wider of the two decides, so that both share one centre and neither passes the right
        // end of the strip. With a strip of 320, an icon of 14 and a box of 48, that centre is
        // 296.
        const float w = std::max(timerIcon->getContentSize().width, box.width);
        const float x = topStrip->getBoundingBox().size.width - w * 0.5f;
        timerLabel->setPosition(x, infoStripHeight() + box.height * 0.5f);
        timerIcon->setPosition(
            x, infoStripHeight() + box.height + 1 + timerIcon->getContentSize().height * 0.5f);
    }
    timerIcon->setVisible(visible);
    timerLabel->setVisible(visible);
}

void TitleBar::SetTimerText(const std::string& text) {
    if (timerLabel) timerLabel->setString(text);
}

void TitleBar::ShowBackButton() {
    backButton = makeButton("button_backhome_up.png", "", &TitleBar::backButtonCallback, this);
    const Size natural = backButton->getContentSize();
    // Has to come before setContentSize: while a widget adapts to its content, it takes the size
    // of its picture and disregards the one it is given.
    backButton->ignoreContentAdaptWithSize(false);
    backButton->setContentSize(Size(natural.width * 1.2f, natural.height * 1.2f));
    backButton->setTitleText(LocalizationManager::GetInstance()->GetLanguageString("start_game_screen.back"));
    backButton->setTitleFontSize(6);
    backButton->setTitleFontName(Fonts::GOTHAM_BLACK);
    const double stripHeight = topStrip->getBoundingBox().size.height;
    // Like bandMiddle, but raised by a tenth of the button's height. For strips of 40 and 14.8 and
    // a button 24 high, the result is 29.8 instead of 27.4.
    const double y = topStrip->getPositionY() +
                     (stripHeight + backButton->getContentSize().height * 0.2 + infoStripHeight()) * 0.5;
    backButton->setPosition(
        Vec2(DisplaySettings::DefaultMarginX + backButton->getBoundingBox().size.width * 1.2f * 0.5f,
             static_cast<float>(y)));
    // The title is localized and its length varies, so the size drops from 6 to 5 when it does not
    // fit. The check makes sense only after the text, the font and the button size have been set.
    if (backButton->isContentLarger()) backButton->setTitleFontSize(5);
    addChild(backButton);
}

void TitleBar::EnableBackButton(bool enabled) {
    if (backButton) backButton->setEnabled(enabled);
}

void TitleBar::ShowAboutButton() {
    aboutButton = makeButton("button_icon_about.png", "", &TitleBar::aboutButtonCallback, this);
    aboutButton->setPosition(Vec2(
        aboutButton->getBoundingBox().size.width * 0.5f + 2 * DisplaySettings::DefaultMarginX, bandMiddle()));
    aboutHitButton = makeButton("delete_red_small.png", "", &TitleBar::aboutButtonCallback, this);
    aboutHitButton->setPosition(aboutButton->getPosition());
    // Invisible, but still open to touches. It shares the centre and the callback of the visible
    // button and lies beneath it, so a tap on either opens the same menu.
    aboutHitButton->setOpacity(0);
    addChild(aboutHitButton);
    addChild(aboutButton);
}

void TitleBar::ShowSettingsButton() {
    GameboardModel* model = gameboardModel();
    // No settings button when the latest state in the history is drawing, unless the current state
    // is the main one. The emptiness test guards back(), which must not be called on an empty
    // history. Without a model the button is shown.
    if (model && !model->getStateHistory().empty() &&
        model->getStateHistory().back() == GameboardModel::STATE_DRAWING &&
        model->getState() != GameboardModel::STATE_MAIN) {
        return;
    }
    rightButton = makeButton("button_icon_options.png", "", &TitleBar::settingsButtonCallback, this);
    rightButton->setPosition(Vec2(topStrip->getBoundingBox().size.width -
                                      rightButton->getBoundingBox().size.width * 0.5f -
                                      2 * DisplaySettings::DefaultMarginX,
                                  bandMiddle()));
    settingsHitButton = makeButton("delete_red_small.png", "", &TitleBar::settingsButtonCallback, this);
    settingsHitButton->setPosition(rightButton->getPosition());
    settingsHitButton->setOpacity(0);
    addChild(settingsHitButton);
    addChild(rightButton);
}

void TitleBar::ShowBadgeCounter(const std::string& text) {
    // A screen refreshes its counter each time it shows: one counter, never one over another.
    if (rightButton != nullptr) rightButton->removeFromParentAndCleanup(true);
    // The badge is kept in the same member as the settings button. It has no callback and its
    // touch is switched off, so it only displays its text.
    rightButton = makeButton("badge_count.png", "", nullptr, this);
    rightButton->setTitleText(text);
    rightButton->setScale(0.8f);
    rightButton->setTouchEnabled(false);
    // The bounding box includes the scale of 0.8, so the scale must be set first: a picture 20
    // wide counts as 16 here.
    rightButton->setPosition(Vec2(topStrip->getBoundingBox().size.width -
                                      rightButton->getBoundingBox().size.width * 0.5f -
                                      2 * DisplaySettings::DefaultMarginX,
                                  bandMiddle()));
    addChild(rightButton);
}

void TitleBar::ShowTitleText(const std::string& text) {
    cocos2d::Label* title = cocos2d::Label::createWithTTF(text, Fonts::GOTHAM_BLACK, 10);
    addChild(title);
    title->setPosition(topStrip->getPositionX() + topStrip->getBoundingBox().size.width * 0.5f, bandMiddle());
    auto* texts = LocalizationManager::GetInstance();
    // The style is chosen by comparing the text itself, so these two titles turn blue only if the
    // caller passes exactly the string that the current language gives for the key.
    const bool blue = text == texts->GetLanguageString("draw_select_menu.main_title") ||
                      text == texts->GetLanguageString("weekly_challenge.menu.row");
    if (blue) {
        title->setTextColor(Color4B(31, 125, 165, 255));
        title->enableShadow(Color4B::WHITE, kShadowOffset, 0);
    } else {
        title->enableShadow(Color4B(6, 144, 193, 255), kShadowOffset, 0);
    }
}

void TitleBar::backButtonCallback(cocos2d::Ref*) {
    GameboardModel* model = gameboardModel();
    if (!model) return;
    // A running controller decides for itself what going back means. Only without one does the bar
    // switch to the main state on its own. The tray is not consulted here, unlike in the shop and
    // menu callbacks.
    if (model->getCurrentController()) {
        model->getCurrentController()->onBackButton(nullptr);
        return;
    }
    model->setState(GameboardModel::STATE_MAIN, true, false);
}

bool TitleBar::isBlockedByTray() {
    const auto& trayOpen = GetLinks().isMainSceneTrayOpen;
    // Without a check plugged in, the buttons keep working and only a log line tells of it.
    if (!trayOpen) {
        cocos2d::log("TitleBar: no main-screen tray check plugged in");
        return false;
    }
    // Gets the parent of the bar, so the check can tell which screen the tap came from.
    return trayOpen(getParent());
}

void TitleBar::showCoinShop(cocos2d::Ref*) {
    if (isBlockedByTray()) return;
    if (GameboardModel* model = gameboardModel())
        model->setState(GameboardModel::STATE_COIN_SHOP, true, true);
}

void TitleBar::showBombsShop(cocos2d::Ref*) {
    if (isBlockedByTray()) return;
    if (GameboardModel* model = gameboardModel())
        model->setState(GameboardModel::STATE_BOMB_SHOP, true, true);
}

// One menu layer at a time: a menu already over the scene (the other one, or this one tapped twice
// in a frame) goes first.
static cocos2d::Scene* SceneWithoutMenuLayer() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return nullptr;
    // Finds the layer only because both menu callbacks add theirs directly to the scene under this
    // tag; a menu added differently would stay underneath.
    if (cocos2d::Node* layer = scene->getChildByTag(TitleBar::kMenuTag)) {
        // The layer may be the one whose tap is being answered: it goes at the end of the frame.
        layer->retain();
        layer->autorelease();
        layer->removeFromParentAndCleanup(true);
    }
    return scene;
}

void TitleBar::aboutButtonCallback(cocos2d::Ref*) {
    if (isBlockedByTray()) return;
    cocos2d::Scene* scene = SceneWithoutMenuLayer();
    AboutMenu* menu = AboutMenu::create(GameSettings::GetIsQABuild());
    if (!menu || !scene) return;
    const float width = DisplaySettings::VisibleSize.width;
    // Starts one screen width to the left and slides back to where create put it: from x = 0 on a
    // screen 320 wide, it goes to -320 and then moves by +320. The action waits until the menu is
    // in the running scene.
    menu->setPositionX(menu->getPositionX() - width);
    menu->runAction(cocos2d::MoveBy::create(DisplaySettings::PopupZoomDuration, Vec2(width, 0)));
    scene->addChild(menu, kMenuZOrder, kMenuTag);
    // Comes after the early returns, so the banner stays when no menu could be opened.
    AdManager::HideBanner();
}

void TitleBar::settingsButtonCallback(cocos2d::Ref*) {
    if (isBlockedByTray()) return;
    cocos2d::Scene* scene = SceneWithoutMenuLayer();
    GameSettingsMenu* menu = GameSettingsMenu::create();
    if (!menu || !scene) return;
    // Appears in place without a slide, but with the same order and tag as the about menu, so that
    // either one replaces the other.
    scene->addChild(menu, kMenuZOrder, kMenuTag);
}
