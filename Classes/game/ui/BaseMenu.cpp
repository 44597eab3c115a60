/*
 * Lays out a list of shop rows and handles their touches. items and rowSprites run in parallel:
 * index k is one row, with its menu item in the first and its background in the second. Once the
 * rows are added, CreateMenu builds the menu, stacks the rows downwards from topY and installs the
 * touch listener. A touch that ends without having moved reaches OnClickHandler, which logs the
 * click and passes the purchase record in the item's user data to CurrencyManager.
 */
#include "game/ui/BaseMenu.h"

#include <string>

#include "2d/ActionInterval.h"
#include "2d/Menu.h"
#include "2d/MenuItemImage.h"
#include "2d/SpriteFrameCache.h"
#include "AppWillEnterForegroundEvent.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "SoundManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/UIClipper.h"
#include "game/view/BaseScene.h"
#include "renderer/TextureCache.h"

using namespace cocos2d;

namespace {

const Color3B kPressedTint(211, 211, 211);
constexpr float kFlashSeconds = 1.0f;
const char* const kRewardedVideoName = "adcolony";

Color3B rgb(const Color4B& colour) {
    return Color3B(colour.r, colour.g, colour.b);
}

// Returns an image even when the frame is missing; it is then empty, which is why placeShadowFrame
// checks a width before dividing by it.
MenuItemImage* frameImage(const char* frameName) {
    auto* image = MenuItemImage::create();
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (frame) {
        image->setNormalSpriteFrame(frame);
    } else {
        log("BaseMenu: no sprite frame \"%s\"", frameName);
    }
    image->setAnchorPoint(Vec2(0, 0.5f));
    // A piece of the drop shadow: it only shows, it takes no tap.
    image->setEnabled(false);
    return image;
}

void whitenWithEdges(Node* node) {
    node->setColor(Color3B::WHITE);
    // A node passes its colour to its children only with cascading on, so the edge pieces are
    // whitened one by one. White is the neutral tint that shows the texture as it is.
    for (Node* child : node->getChildren()) {
        if (child->getName() == menuItemSpritePiece) child->setColor(Color3B::WHITE);
    }
}

}  // namespace

BaseMenu::BaseMenu(BaseScene* owner) : scene(owner) {}

BaseMenu::~BaseMenu() {
    rowSprites.clear();
    items.clear();
    // Only CreateMenu subscribes, and a menu may be destroyed without it having run.
    if (subscribed) EventManager::GetInstance()->UnRegisterForEvent(this, &BaseMenu::callbackfunc);
}

bool BaseMenu::init() {
    if (!Layer::init()) return false;
    const float visibleWidth = _director->getVisibleSize().width;
    // The rows take 95% of the width and the margin 2.5%. At 320 that is 304 and 8, which leaves
    // another 8 on the right.
    rowWidth = static_cast<int>(visibleWidth - visibleWidth / 20);
    leftMargin = static_cast<int>(visibleWidth / 40);
    separatorHeight = 1;
    return true;
}

void BaseMenu::AddMenuItems() {}

// Adds two thin rows, the first tinted as a shadow and the second in the image's own colours. Each
// goes into both lists, and a missing image returns before either is touched, so the indexes stay
// matched.
void BaseMenu::AddItemSeperator(std::string image) {
    for (int line = 0; line < 2; ++line) {
        Texture2D* texture = _director->getTextureCache()->addImage(image);
        Sprite* sprite =
            texture ? Sprite::createWithTexture(texture, Rect(0, 0, rowWidth, separatorHeight)) : nullptr;
        if (!sprite) {
            log("BaseMenu: no separator image \"%s\"", image.c_str());
            return;
        }
        sprite->setAnchorPoint(Vec2::ZERO);
        // The pointer holds a plain number and must not be dereferenced.
        sprite->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(kSeparatorRowKind)));
        if (line == 0) sprite->setColor(rgb(DisplaySettings::ColorDividerShadow));
        rowSprites.pushBack(sprite);
        MenuItem* item = UIClipper::GetInstance()->CreateRoundedMenuNode(sprite, kClipNone);
        if (line == 0) {
            item->setAnchorPoint(Vec2::ZERO);
            item->setEnabled(false);
        }
        items.pushBack(item);
    }
}

// Call this after the rows have been added, since the menu takes its items from the list here.
// menu must exist before PlaceChildObjects, which adds the shadow pieces to it.
void BaseMenu::CreateMenu() {
    menu = Menu::createWithArray(items);
    menu->setPosition(Vec2::ZERO);
    PlaceChildObjects();

    auto* listener = EventListenerTouchOneByOne::create();
    // Touches are left for other listeners too, so this menu does not block what lies around or
    // beneath it.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onRowTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onRowTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onRowTouchEnded(touch, event); };
    listener->onTouchCancelled = [](Touch*, Event*) {};
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, menu);

    // Guarded so that a second call does not register the same callback twice.
    if (!subscribed) EventManager::GetInstance()->RegisterForEvent(this, &BaseMenu::callbackfunc);
    subscribed = true;
    addChild(menu, 1);
    // The size uses totalHeight, which PlaceChildObjects has computed above.
    setContentSize(GetPopupSize());
}

Size BaseMenu::GetPopupSize() {
    return Size(rowWidth, totalHeight);
}

void BaseMenu::PlaceChildObjects() {
    placeShadowFrame();
    float y = topY;
    // Starts from 0 so that placing the rows again does not add to the old height. With topY 100
    // and rows 40, 1 and 1 high, they land at 60, 59 and 58 and the total is 42.
    totalHeight = 0;
    for (ssize_t k = 0; k < items.size() && k < rowSprites.size(); ++k) {
        const float height = rowSprites.at(k)->getBoundingBox().size.height;
        y -= height;
        items.at(k)->setPosition(leftMargin, y);
        totalHeight += height;
    }
}

void BaseMenu::placeShadowFrame() {
    const float frameY = topY - 1;
    MenuItemImage* leftCorner = frameImage("main_shadow_corner.png");
    leftCorner->setPosition(leftMargin - DisplaySettings::MainShadowOffset, frameY);
    menu->addChild(leftCorner, -1);

    MenuItemImage* rightCorner = frameImage("main_shadow_corner.png");
    // The same corner image mirrored. Its anchor is at its left edge, so after the flip it reaches
    // leftwards from its position.
    rightCorner->setScaleX(-1);
    rightCorner->setPosition(rowWidth + leftMargin + DisplaySettings::MainShadowOffset, frameY);
    menu->addChild(rightCorner, -1);

    MenuItemImage* stretcher = frameImage("main_shadow_stretcher.png");
    const float cornerWidth = leftCorner->getContentSize().width;
    const float stretcherWidth = stretcher->getContentSize().width;
    // The stretcher runs from the middle of the left corner to half a corner before the right end
    // of the row. With a row of 304, a corner of 20 and an image of 4 the scale is 71, covering
    // 284.
    if (stretcherWidth > 0) stretcher->setScaleX((rowWidth - cornerWidth) / stretcherWidth);
    stretcher->setPosition(cornerWidth * 0.5f + leftMargin, frameY);
    menu->addChild(stretcher, -1);
}

// The area of row k in world coordinates, as touch locations are. For an item at world (8, 60)
// with a background of 294 by 40 at (5, 0), it is 294 by 40 at (13, 60).
Rect BaseMenu::rowRect(ssize_t k) const {
    const MenuItem* item = items.at(k);
    const Vec2 origin =
        item->getParent() ? item->getParent()->convertToWorldSpace(item->getPosition()) : item->getPosition();
    // The background of a row with rounded corners sits a corner width into its item.
    const Rect background = rowSprites.at(k)->getBoundingBox();
    return Rect(origin + background.origin, background.size);
}

// Null means either that the row has no button or that the point misses it. onRowTouchEnded looks
// for the child first to tell the two apart.
Node* BaseMenu::buttonAt(ssize_t k, const Vec2& point) const {
    Node* button = rowSprites.at(k)->getChildByName(kButtonChildName);
    if (!button) return nullptr;
    const Vec2 local = items.at(k)->convertToNodeSpace(point);
    return button->getBoundingBox().containsPoint(local) ? button : nullptr;
}

bool BaseMenu::onRowTouchBegan(Touch* touch, Event* /*event*/) {
    const Vec2 point = touch->getLocation();
    bool claimed = false;
    for (ssize_t k = 0; k < items.size() && k < rowSprites.size(); ++k) {
        // Rows whose item has no user data have nothing to buy and do not claim the touch.
        if (!items.at(k)->getUserData() || !rowRect(k).containsPoint(point)) continue;
        claimed = true;
        touchStarted = true;
        Node* button = buttonAt(k, point);
        if (!button) continue;
        highlighted = button;
        button->setColor(kPressedTint);
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
    }
    // The move and end callbacks follow only if this is true. A row without a button claims the
    // touch as well, but shows no highlight yet.
    return claimed;
}

void BaseMenu::onRowTouchMoved(Touch* touch, Event* /*event*/) {
    // A move event can arrive with the position unchanged and must not spoil a tap. Real movement,
    // however small, does: it clears the highlight, and the end of the touch then buys nothing.
    if (touch->getLocation() == touch->getPreviousLocation()) return;
    if (highlighted) whitenWithEdges(highlighted);
    if (touchStarted) touchMoved = true;
    highlighted = nullptr;
}

void BaseMenu::onRowTouchEnded(Touch* touch, Event* event) {
    // A purchase may remove this menu (a shop closing, a popup taking over); it lives until the end.
    retain();
    if (highlighted) highlighted->setColor(Color3B::WHITE);
    const bool tap = touchStarted && !touchMoved;
    // The result is kept in tap and the state cleared before a click is handled, so the next touch
    // starts fresh whatever the purchase does.
    touchStarted = false;
    touchMoved = false;
    highlighted = nullptr;
    if (tap) {
        const Vec2 point = touch->getLocation();
        for (ssize_t k = 0; k < items.size() && k < rowSprites.size(); ++k) {
            if (!rowRect(k).containsPoint(point)) continue;
            MenuItem* item = items.at(k);
            Sprite* background = rowSprites.at(k);
            if (background->getChildByName(kButtonChildName)) {
                // In a row with a button only the button counts; a tap beside it does nothing. A
                // row without one reacts over its whole background.
                if (!buttonAt(k, point)) continue;
                SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
                OnClickHandler(0, kActionRowBody, touch, event, item);
                break;
            }
            for (Node* child : background->getChildren()) {
                if (child->getName() != menuItemSpritePiece) continue;
                // The first tint lasts 0 seconds and darkens the piece at once, the second fades
                // it back to white over a second. The closing nullptr ends the argument list of
                // Sequence::create.
                child->runAction(
                    Sequence::create(TintTo::create(0, kPressedTint.r, kPressedTint.g, kPressedTint.b),
                                     TintTo::create(kFlashSeconds, 255, 255, 255), nullptr));
            }
            OnClickHandler(0, kActionRowBody, touch, event, item);
            // One tap serves one row, and the loop does not go back to the lists after the
            // handler, which may have changed the screen.
            break;
        }
    }
    release();
}

void BaseMenu::callbackfunc(AppWillEnterForegroundEvent* /*event*/) {
    // Takes the pressed tint off a button that was still held when the app left the foreground.
    if (highlighted) highlighted->setColor(Color3B::WHITE);
}

void BaseMenu::OnClickHandler(unsigned long /*tag*/, _typeofSubMenuItemAction /*action*/, Touch* /*touch*/,
                              Event* /*event*/, MenuItem* item) {
    auto* record = item ? static_cast<CurrencyConfig::CurrencyItemConfig*>(item->getUserData()) : nullptr;
    if (!record) return;
    // Logged before the purchase is tried, so a click counts even when PurchaseItem returns false.
    logPurchaseClick(*record);

    if (CurrencyManager::GetInstance()->PurchaseItem(record)) {
        if (!scene) return;
        scene->updateTitleBarBombs(nullptr);
        scene->updateTitleBarCoins(nullptr);
        return;
    }
    // A bomb purchase that did not go through leads to the coin popup, as long as there is a scene
    // to show it. The rewarded video is left out, and other item types end here without a message.
    if (record->itemType == CurrencyConfig::ItemTypeBombs && record->name != kRewardedVideoName && scene) {
        scene->showBuyCoinsPopup(nullptr);
    }
}

// Videos are counted under their own event without a product id, other clicks under the store's
// flow with the id. Item types not listed are not logged.
void BaseMenu::logPurchaseClick(const CurrencyConfig::CurrencyItemConfig& record) {
    XTracker* tracker = XTracker::GetTracker();
    const std::string productId = std::to_string(record.productId);
    const bool video = record.name == kRewardedVideoName;
    switch (record.itemType) {
        case CurrencyConfig::ItemTypeCoins:
            if (video) {
                tracker->LogCount("adcolony", "coinvideo", "coin_store");
            } else {
                tracker->LogCount("flows", "coin_store", productId.c_str(), "clicked");
            }
            return;
        case CurrencyConfig::ItemTypeColors:
            tracker->LogCount("flows", "color_store", productId.c_str(), "clicked");
            return;
        case CurrencyConfig::ItemTypeBombs:
            if (video) {
                tracker->LogCount("adcolony", "bombvideo", "bomb_store");
            } else {
                tracker->LogCount("flows", "bomb_store", productId.c_str(), "clicked");
            }
            return;
        default:
            return;
    }
}
