/*
 * Keeps a bubble fitted around its number. Both sources of a count, the bridge during init and
 * later notifications, go through setCount, which stores the value and calls layout to redo text,
 * size and visibility. The stored count stays exact while the label is capped: 150 is kept as 150
 * and shown as 99.
 */
#include "game/view/NavBarChatBadge.h"

#include <new>
#include <string>

#include "2d/SpriteFrameCache.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "ViewMetrics.h"
#include "base/NotificationCenter.h"
#include "game/model/gameboard/GameboardNotification.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/StyledLabelTTF.h"
#include "ui/Scale9Sprite.h"

USING_NS_CC;

NavBarChatBadge* NavBarChatBadge::create() {
    auto* made = new (std::nothrow) NavBarChatBadge();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

NavBarChatBadge::~NavBarChatBadge() {
    // The notification center does not retain its observers, so a badge left registered would be
    // called after its deletion.
    __NotificationCenter::getInstance()->removeObserver(this, kCountChanged);
}

bool NavBarChatBadge::init() {
    if (!Layer::init()) return false;
    // A Layer ignores its anchor point by default. With that off, setPosition places the badge's
    // center, which stays put as the bubble grows.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    SpriteFrame* frame =
        SpriteFrameCache::getInstance()->getSpriteFrameByName("UIAtlas/NavBarIcon-Chat-Badge.png");
    // Without the frame an empty sprite takes its place, so the number still shows, with no bubble
    // behind it.
    background =
        frame != nullptr ? ui::Scale9Sprite::createWithSpriteFrame(frame) : ui::Scale9Sprite::create();
    label = StyledLabelTTF::create("", StyleSheet::chatBadge);
    if (background == nullptr || label == nullptr) return false;
    addChild(background);
    addChild(label);
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    // Must follow the creation of both children, since setCount runs layout, which uses them.
    setCount(bridge != nullptr ? bridge->getNumUnreadChats() : 0);
    __NotificationCenter::getInstance()->addObserver(
        this, static_cast<SEL_CallFuncO>(&NavBarChatBadge::onChatUpdate), kCountChanged, nullptr);
    layout();
    return true;
}

void NavBarChatBadge::setCount(int value) {
    count = value;
    layout();
}

void NavBarChatBadge::onChatUpdate(Ref* notification) {
    // A notification without a GameboardNotification object leaves the count unchanged.
    if (auto* posted = dynamic_cast<GameboardNotification*>(notification)) setCount(posted->number1);
}

void NavBarChatBadge::layout() {
    setVisible(count > 0);
    // Two characters fit the bubble: counts above 99 read 99, not their first two digits.
    label->setString(count > 0 ? std::to_string(count > kLargestShown ? kLargestShown : count) : "");
    const Size text = label->getContentSize();
    const Size size(text.width + 5 * ViewMetrics::scaleFactor, text.height + 3 * ViewMetrics::scaleFactor);
    setContentSize(size);
    background->setContentSize(size);
    background->setPosition(Vec2(size.width / 2, size.height / 2));
    label->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f - size.height * 0.0126f));
}
