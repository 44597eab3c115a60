/*
 * Builds the card shown over a guessing board before play, with one of two bodies chosen from the
 * word's difficulty and the mode. init runs the base setup, fits the title, has one variant create
 * its nodes, adds the shared _hintOrCoins node and then calls layout, which tells the variants
 * apart by which members are non-null. On removal the card may first wait a second on some
 * tablets. Then it plays its sounds, hides its panel and turns on interaction in the screen it
 * finds two parents up.
 */
#include "game/view/screens/gameboard/GameboardGuessingInfoView.h"

#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/Tooltip.h"
#include "game/view/screens/gameboard/guessing/GameboardBlitzquizScreen.h"
#include "ui/Widget.h"

namespace {

// Seconds between the pressed and the released sound when the card goes away.
constexpr float kSoundGap = 0.05f;
constexpr float kSlowTabletDelay = 1.0f;
constexpr float kCoinSpacing = 8.0f;
// Difficulties 0 to 2 get the hint card and 3 upwards the special one. init compares as unsigned,
// so a negative difficulty would also count as special.
constexpr unsigned kLastPlainDifficulty = 2;

std::string text(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// init and createSpecialVariant use the result without a null check, so the board model has to be
// in place before the card is created.
GameboardModel* board() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

// A frame of the loaded sheets, or an empty sprite when the sheet lacks it.
cocos2d::Sprite* frameSprite(const char* name) {
    // cocos2d asserts in debug builds when asked for a sprite by an unknown frame name, so the
    // cache is asked first. The empty sprite has zero size, which the layout sums accept.
    if (cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) == nullptr)
        return cocos2d::Sprite::create();
    return cocos2d::Sprite::createWithSpriteFrameName(name);
}

cocos2d::Label* makeLabel(const std::string& content, const std::string& font, float size,
                          const cocos2d::Color3B& colour) {
    cocos2d::Label* label =
        cocos2d::Label::create(content, font, size, cocos2d::Size::ZERO, cocos2d::TextHAlignment::LEFT,
                               cocos2d::TextVAlignment::TOP);
    label->setColor(colour);
    return label;
}

}  // namespace

// The view is returned autoreleased, so the caller must add it to a parent or retain it. A view
// whose init failed was not autoreleased yet and is deleted directly.
GameboardGuessingInfoView* GameboardGuessingInfoView::create(int mode) {
    auto* view = new (std::nothrow) GameboardGuessingInfoView();
    if (view != nullptr && view->init(mode)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool GameboardGuessingInfoView::init(int mode) {
    if (!AbstractGameboardInfoView::init()) return false;
    tapToTitle->setString(text("game_screen.tap_to_guess"));
    const float panelWidth = tapToPanel->getContentSize().width;
    const float labelWidth = tapToTitle->getContentSize().width;
    // Squeezes a long translation sideways: a label 125 wide on a panel 100 wide gets scale 0.8.
    // The height is untouched, and getContentSize ignores scale, so layout still reads the right
    // title height.
    if (labelWidth > panelWidth && labelWidth > 0) tapToTitle->setScaleX(panelWidth / labelWidth);
    createGradient();
    const unsigned difficulty = static_cast<unsigned>(board()->getWordDifficulty());
    // A timed board gets the hint card even for a hard word.
    _specialCategory = difficulty > kLastPlainDifficulty && mode != kTimedMode;
    if (_specialCategory) {
        createSpecialVariant();
    } else {
        createHintVariant();
    }
    // Either variant must have set this node by now. The middle anchor is what layoutHint and
    // layoutSpecial count on when they place it.
    _hintOrCoins->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE);
    tapToPanel->addChild(_hintOrCoins);
    ShowDrawControlPanel(true);
    ShowDrawControlPanel(false);
    ShowColorSelectPanel(false);
    ShowTapToPanel(true);
    enableForInput(true);
    // Comes last because it measures the title and the nodes the chosen variant has just created.
    layout();
    return true;
}

// Stacks the two gradient pieces in a layer: with pieces 8 by 8, the top one starts at y 8 and the
// layer measures 8 by 16. Both are anchored at their lower left corner, so positions are corners
// and not centres.
void GameboardGuessingInfoView::createGradient() {
    cocos2d::Sprite* bottom = frameSprite("bg_gradient_blue_stretcher_bottom.png");
    cocos2d::Sprite* top = frameSprite("bg_gradient_blue_stretcher_top.png");
    bottom->setAnchorPoint(cocos2d::Vec2::ANCHOR_BOTTOM_LEFT);
    top->setAnchorPoint(cocos2d::Vec2::ANCHOR_BOTTOM_LEFT);
    bottom->setPosition(0, 0);
    top->setPosition(0, bottom->getContentSize().height);
    _gradientLayer = cocos2d::Layer::create();
    _gradientLayer->addChild(bottom);
    _gradientLayer->addChild(top);
    _gradientLayer->setContentSize(cocos2d::Size(
        top->getContentSize().width, top->getContentSize().height + bottom->getContentSize().height));
    _gradientLayer->setAnchorPoint(cocos2d::Vec2::ANCHOR_BOTTOM_LEFT);
    _gradientLayer->setPosition(0, 0);
    // Its stretchers are never stretched: shown, the layer was a blue block of two 8-point squares at the
    // card's left edge over the card's own background, which is what the card shows.
    _gradientLayer->setVisible(false);
    tapToPanel->addChild(_gradientLayer);
    // Again on top, above the background.
    tapToTitle->retain();
    // The retain before this keeps the title alive while no parent holds it, and passing false
    // keeps its running actions through the move.
    tapToTitle->removeFromParentAndCleanup(false);
    tapToPanel->addChild(tapToTitle);
    tapToTitle->release();
}

// One coin per unit of the word value, centred on the node's origin.
void GameboardGuessingInfoView::createSpecialVariant() {
    const int coins = board()->getWordValue();
    _hintOrCoins = cocos2d::Node::create();
    float coinHeight = 0;
    for (int i = 0; i < coins; ++i) {
        cocos2d::Sprite* coin = frameSprite("icon_coin_large.png");
        // Coins are 8 points apart and the first starts 4 points to the left for each coin: three
        // coins land at -12, -4 and 4. Neighbours overlap when the picture is wider than 8 points.
        coin->setPositionX(kCoinSpacing * static_cast<float>(i) - 4.0f * static_cast<float>(coins));
        coinHeight = coin->getContentSize().height;
        _hintOrCoins->addChild(coin);
    }
    // The width stays 0 so that the middle anchor set in init causes no sideways shift. With a
    // word value of 0 the height is 0 as well and the node is empty.
    _hintOrCoins->setContentSize(cocos2d::Size(0, coinHeight));
    _rewardCaptionLabel = makeLabel(text("game_screen.guess_correctly_for"), Fonts::GOTHAMNARROW_BOLD, 8,
                                    cocos2d::Color3B(185, 185, 185));
    _categoryCaptionLabel = makeLabel(text("game_screen.special_word_category"), Fonts::GOTHAMNARROW_BOLD, 8,
                                      cocos2d::Color3B(118, 195, 242));
    _categoryLabel =
        makeLabel(board()->getCategory(), Fonts::GOTHAM_BLACK, 14, cocos2d::Color3B(104, 103, 99));
    _rewardLabel =
        makeLabel(text("match_results.coins"), Fonts::GOTHAM_BLACK, 16, cocos2d::Color3B(231, 142, 0));
    // Replaces the text the label was created with by the reward message, formatted with the coin
    // count.
    _rewardLabel->setString(LocalizationManager::GetInstance()->FormatString(
        text("tap_to_guess.message_reward"), "reward_coins", coins));
    // The coin node is not in this list because init adds it for both variants.
    for (cocos2d::Label* label : {_categoryCaptionLabel, _categoryLabel, _rewardCaptionLabel, _rewardLabel})
        tapToPanel->addChild(label);
}

// The hand takes the shared _hintOrCoins slot. init adds it after these three sprites, so at equal
// z-order it is drawn over them.
void GameboardGuessingInfoView::createHintVariant() {
    _hintOrCoins = frameSprite("hand.png");
    _drawnTile = frameSprite("drawn_tile.png");
    _drawnTileBottom = frameSprite("drawn_tile_bottom.png");
    _drawnArrow = frameSprite("drawn_arrow.png");
    for (cocos2d::Sprite* sprite : {_drawnTile, _drawnTileBottom, _drawnArrow}) {
        sprite->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE);
        tapToPanel->addChild(sprite);
    }
}

// The null checks select the variant, since init creates either the tile sprites or the labels.
// Positions run from the top down, each derived from the one above.
void GameboardGuessingInfoView::layout() {
    const cocos2d::Size panel = tapToPanel->getContentSize();
    const float x = panel.width / 2;
    // On a panel 400 high with a title 20 high this gives 280.
    const float tapY = 0.75f * panel.height - tapToTitle->getContentSize().height;
    tapToTitle->setPosition(x, tapY);
    const float subY = tapY - DisplaySettings::DoubleMarginY - tapToSubtitle->getContentSize().height;
    tapToSubtitle->setPosition(x, subY);
    if (_drawnTile != nullptr && _drawnArrow != nullptr && _drawnTileBottom != nullptr) layoutHint(subY);
    if (_categoryCaptionLabel != nullptr && _rewardCaptionLabel != nullptr && _rewardLabel != nullptr)
        layoutSpecial(tapY);
}

// Centres tile, arrow and bottom tile as one row. All are anchored in the middle, so positions are
// centres: with width 320, tiles 40, arrow 20 and margin 10 the row is 120 wide, and the centres
// fall at 120, 160 and 200.
void GameboardGuessingInfoView::layoutHint(float subLabelY) {
    const float width = tapToPanel->getContentSize().width;
    const float margin = DisplaySettings::DefaultMarginX;
    const float tileW = _drawnTile->getContentSize().width;
    const float arrowW = _drawnArrow->getContentSize().width;
    const float bottomW = _drawnTileBottom->getContentSize().width;
    const float row = tileW + margin + arrowW + margin + bottomW;
    const float y = subLabelY - 2 * DisplaySettings::DoubleMarginY;
    const float tileX = (width - row + tileW) / 2;
    const float arrowX = tileX + tileW / 2 + margin + arrowW / 2;
    _drawnTile->setPosition(tileX, y);
    _drawnArrow->setPosition(arrowX, y);
    _drawnTileBottom->setPosition(arrowX + arrowW / 2 + margin + bottomW / 2, y);
    // Puts the top edge of the hand exactly on the bottom edge of the first tile.
    const float handY =
        y - _drawnTile->getContentSize().height / 2 - _hintOrCoins->getContentSize().height / 2;
    _hintOrCoins->setPosition(tileX, handY);
}

// Relies on createSpecialVariant having set the coin node and every label together, as layout does
// not check them all. With a margin of 10, a title at 280, a category 20 high and coins 30 high,
// the stack falls at 270, 250, 230, 190 and 170.
void GameboardGuessingInfoView::layoutSpecial(float tapLabelY) {
    const float x = tapToPanel->getContentSize().width / 2;
    const float dmy = DisplaySettings::DoubleMarginY;
    const float captionY = tapLabelY - dmy;
    _categoryCaptionLabel->setPosition(x, captionY);
    const float categoryHalf = _categoryLabel->getContentSize().height / 2;
    const float categoryY = captionY - dmy - categoryHalf;
    _categoryLabel->setPosition(x, categoryY);
    const float coinsY = categoryY - dmy - categoryHalf;
    _hintOrCoins->setPosition(x, coinsY);
    // Takes off the full coin height, not half: the coins are centred on the bottom edge of their
    // node, which itself lies half a height below coinsY.
    const float captionRewardY = coinsY - _hintOrCoins->getContentSize().height - dmy;
    _rewardCaptionLabel->setPosition(x, captionRewardY);
    _rewardLabel->setPosition(x, captionRewardY - 2 * dmy);
}

// The screen is expected two levels up, with a container between. Without a parent the cast yields
// null and the card goes at once.
void GameboardGuessingInfoView::removeInfoView() {
    cocos2d::Node* grandparent = getParent() != nullptr ? getParent()->getParent() : nullptr;
    const bool timed = dynamic_cast<GameboardBlitzquizScreen*>(grandparent) != nullptr;
    if (DisplaySettings::isIPad2Or3 && timed) {
        tapToTitle->setString(text("userstate.default_username"));
        // The action runs on the card itself, so removing the card with cleanup during the wait
        // also cancels the callback and its captured pointer.
        runAction(cocos2d::Sequence::create(cocos2d::DelayTime::create(kSlowTabletDelay),
                                            cocos2d::CallFunc::create([this] { finishRemoval(); }), nullptr));
        return;
    }
    finishRemoval();
}

// The sounds run as an action on this view, so it has to stay in the running scene for them to be
// heard; hiding the panel does not stop them. The steps below do not wait for the sounds.
void GameboardGuessingInfoView::finishRemoval() {
    runAction(cocos2d::Sequence::create(
        cocos2d::CallFunc::create([] { SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed); }),
        cocos2d::DelayTime::create(kSoundGap),
        cocos2d::CallFunc::create([] { SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased); }),
        nullptr));
    enableForInput(false);
    ShowTapToPanel(false);
    if (guessTimerTooltip != nullptr) guessTimerTooltip->setVisible(false);
    // Looked up again because a second may have passed since removeInfoView. If the parent is gone
    // or the screen is of another class, nothing is enabled.
    cocos2d::Node* grandparent = getParent() != nullptr ? getParent()->getParent() : nullptr;
    if (auto* screen = dynamic_cast<GameboardGuessingScreen*>(grandparent))
        screen->setInteractionsEnable(true);
}
