/*
 * Shows the badges of BadgeDictionary as a scrolling grid with a counter of completed ones in the
 * title bar. The background, bar and list are built once in init, while the tiles are made anew on
 * each appearance and dropped on disappearance, so they show the progress of that moment. A
 * finished touch on a tile opens a BadgePopup and disables the back button until the popup's
 * notification or backButtonHandler enables it again. The dictionary is only read here, so it must
 * be loaded before the screen appears.
 */
#include "BadgeScene.h"

#include <algorithm>
#include <new>

#include "2d/Sprite.h"
#include "BadgeDictionary.h"
#include "BadgeItem.h"
#include "BadgePopup.h"
#include "SoundManager.h"
#include "TitleBar.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "ui/Layout.h"
#include "ui/LayoutParameter.h"
#include "ui/ListView.h"

USING_NS_CC;

namespace {

// Has to stay the same text as BadgePopup::kEnableBackNotification, since observers are matched by
// name; if they differ, the back button stays disabled after okay.
constexpr const char* kEnableBackNotification = "GameboardBadgeNotification_EnableBackButton";
const Color3B kPressedTileTint(211, 211, 211);
constexpr GLubyte kRowSeparatorOpacity = 100;
constexpr float kRowSeparatorY = -10;

}  // namespace

BadgeScene::BadgeScene() {
    __NotificationCenter::getInstance()->addObserver(
        this, static_cast<SEL_CallFuncO>(&BadgeScene::onEnableBackButton), kEnableBackNotification, nullptr);
}

BadgeScene::~BadgeScene() {
    // The notification center keeps a plain pointer to its observer, so leaving it registered
    // would let a later post reach a destroyed scene.
    __NotificationCenter::getInstance()->removeObserver(this, kEnableBackNotification);
}

BadgeScene* BadgeScene::create() {
    auto* made = new (std::nothrow) BadgeScene();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool BadgeScene::init() {
    if (!AbstractScreen::init()) return false;
    Director* director = Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    setContentSize(visible);
    if (Sprite* background = Sprite::createWithSpriteFrameName("background_scribble.png")) {
        background->setAnchorPoint(Vec2::ZERO);
        // Each axis is scaled on its own to fill the visible area, so the picture's proportions
        // may change.
        background->setScale(visible.width / background->getContentSize().width,
                             visible.height / background->getContentSize().height);
        background->setPosition(origin);
        addChild(background);
    }
    titleBar = TitleBar::createBar(TitleBar::SINGLE_SHADOW);
    float barHeight = titleBar != nullptr ? titleBar->getContentSize().height : 0;
    if (titleBar != nullptr) {
        // The bar's picture, title and back button reach past the bar's own height: the bar is lowered
        // so that they end at the window's top, and the list starts below all of them.
        float drawnTop = barHeight;
        float drawnBottom = 0;
        for (Node* child : titleBar->getChildren()) {
            if (!child->isVisible()) continue;
            drawnTop = std::max(drawnTop, child->getBoundingBox().getMaxY());
            drawnBottom = std::min(drawnBottom, child->getBoundingBox().getMinY());
        }
        // For a bar 40 high with a child reaching from -6 to 50, the bar takes up 56: it is placed
        // 50 below the top and the list loses 56 of its height.
        barHeight = drawnTop - drawnBottom;
        titleBar->setPosition(Vec2(origin.x, origin.y + visible.height - drawnTop));
        titleBar->ShowBackButton();
        titleBar->ShowTitleText("badges");
        // Drawn above the list, whose tiles can scroll up behind the bar because clipping is off.
        addChild(titleBar, 2);
    }
    list = ui::ListView::create();
    list->setContentSize(Size(visible.width, visible.height - barHeight));
    list->setPosition(origin);
    list->setDirection(ui::ScrollView::Direction::VERTICAL);
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    // Unclipped tiles remain touchable behind the title bar, which is why onTileTouch checks where
    // a touch began.
    list->setClippingEnabled(false);
    list->setItemsMargin(kTileMargin);
    list->setScrollBarPositionFromCornerForVertical(Vec2(2, 5));
    list->setScrollBarWidth(4);
    addChild(list);
    return true;
}

void BadgeScene::screenWillAppear() {
    fillList();
}

void BadgeScene::screenDidDisappear() {
    list->removeAllItems();
    // The separators belong to the rows just removed, so both are always cleared together.
    separators.clear();
}

void BadgeScene::fillList() {
    list->removeAllItems();
    separators.clear();
    BadgeDictionary* badges = BadgeDictionary::GetInstance();
    const auto& map = badges->GetMap();
    if (titleBar != nullptr) {
        titleBar->ShowBadgeCounter(std::to_string(badges->GetTotalBadgesUnlocked()) + "/" +
                                   std::to_string(map.size()));
    }
    std::vector<BadgeItem*> tiles;
    tiles.reserve(map.size());
    for (const auto& [id, badge] : map) {
        BadgeItem* tile = BadgeItem::create(id);
        if (tile == nullptr) continue;
        const int drawn = badges->GetWordsDrawn(id);
        const int words = static_cast<int>(badge.words.size());
        tile->setBadgeName(badge.name);
        // With 3 of 5 words drawn the tile gets picture 0 and the text "3/5"; with 5 of 5 it gets
        // picture 1 and its progress label stays hidden.
        const bool complete = drawn >= words;
        tile->loadImage(badge.GetImageUrl(complete ? 1 : 0));
        if (!complete) tile->setProgressText(drawn, words);
        auto* parameter = ui::LinearLayoutParameter::create();
        parameter->setMargin(ui::Margin(kTileMargin, kTileMargin, kTileMargin, kTileMargin));
        tile->setLayoutParameter(parameter);
        // The tile owns this listener, so the captured pointer lives as long as the listener can
        // be called.
        tile->addTouchEventListener([this, tile](Ref*, ui::Widget::TouchEventType type) {
            onTileTouch(tile, static_cast<int>(type));
        });
        // The vector does not retain the tiles; they are autoreleased and survive because addRow
        // gives them a parent within this same call.
        tiles.push_back(tile);
    }
    const float tileHeight = Director::getInstance()->getVisibleSize().height / 4;
    // A count that fills its last row still gets a row more, holding only its separator.
    for (size_t first = 0; first <= tiles.size(); first += kTilesPerRow) addRow(tiles, first, tileHeight);
}

void BadgeScene::addRow(std::vector<BadgeItem*>& tiles, size_t first, float tileHeight) {
    auto* row = ui::Layout::create();
    row->setLayoutType(ui::Layout::Type::HORIZONTAL);
    const float width = list->getContentSize().width;
    row->setContentSize(Size(width, tileHeight));
    for (size_t i = first; i < tiles.size() && i < first + kTilesPerRow; ++i) row->addChild(tiles[i]);
    if (Sprite* separator = Sprite::createWithSpriteFrameName("button_badge_straight.png")) {
        separator->setColor(Color3B::GRAY);
        separator->setOpacity(kRowSeparatorOpacity);
        // Anchored at its left end, so the stretched line starts at the row's left edge and runs
        // its full width.
        separator->setAnchorPoint(Vec2(0, 0.5f));
        separator->setScaleX(width / separator->getContentSize().width);
        separator->setPosition(Vec2(0, kRowSeparatorY));
        // A protected child is not arranged by the horizontal layout, so the line keeps its place
        // below the row's bottom edge instead of taking a tile's slot.
        row->addProtectedChild(separator);
        separators.push_back(separator);
    }
    list->pushBackCustomItem(row);
}

bool BadgeScene::beganUnderTitleBar(const BadgeItem* tile) const {
    if (titleBar == nullptr) return true;
    // World y grows upward, so a smaller value lies below the bar's lower edge. Without a bar
    // every touch counts.
    return tile->getTouchBeganPosition().y < titleBar->convertToWorldSpace(Vec2::ZERO).y;
}

void BadgeScene::onTileTouch(BadgeItem* tile, int type) {
    switch (static_cast<ui::Widget::TouchEventType>(type)) {
        case ui::Widget::TouchEventType::BEGAN:
            tile->setColor(kPressedTileTint);
            // The tint is applied to any touch, but the sound is reserved for one that can open
            // the badge.
            if (beganUnderTitleBar(tile)) SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
            return;
        case ui::Widget::TouchEventType::ENDED:
            // A touch that began under the title bar opens nothing, but the tile does not stay grey.
            tile->setColor(Color3B::WHITE);
            // What counts is where the touch began, not where it ended, so sliding out from behind
            // the bar opens nothing.
            if (!beganUnderTitleBar(tile)) return;
            SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
            badgeItemCallback(tile);
            return;
        case ui::Widget::TouchEventType::CANCELED:
            // A scroll takes the touch over: the tile is no longer pressed.
            tile->setColor(Color3B::WHITE);
            return;
        default:
            return;
    }
}

void BadgeScene::badgeItemCallback(Ref* item) {
    auto* tile = dynamic_cast<BadgeItem*>(item);
    // The tag marks the one popup that may be open; further taps are ignored while it is there.
    if (tile == nullptr || getChildByTag(kPopupTag) != nullptr) return;
    // A badge the dictionary no longer holds has no details to show.
    BadgePopup* popup = BadgePopup::create(tile->getBadgeId());
    if (popup == nullptr) return;
    addChild(popup, 0, kPopupTag);
    // Done only after the popup exists: had creation failed, nothing would be left to enable the
    // button again.
    if (titleBar != nullptr) titleBar->EnableBackButton(false);
}

void BadgeScene::backButtonHandler(Ref* sender) {
    if (Node* popup = getChildByTag(kPopupTag)) {
        popup->removeFromParentAndCleanup(true);
        // Removing the popup from here posts no notification, so the button has to be enabled
        // directly. Only with no popup open does the call go on to the bar's own back action.
        if (titleBar != nullptr) titleBar->EnableBackButton(true);
        return;
    }
    if (titleBar != nullptr) titleBar->backButtonCallback(sender);
}

void BadgeScene::onEnableBackButton(Ref*) {
    // Can arrive several times for one popup, and before it has closed, as each row tap posts it.
    if (titleBar != nullptr) titleBar->EnableBackButton(true);
}
