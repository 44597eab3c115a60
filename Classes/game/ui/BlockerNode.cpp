#include "game/ui/BlockerNode.h"

#include "2d/Sprite.h"
#include "BundleFrame.h"
#include "ViewMetrics.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/NotificationCenter.h"

BlockerNode* BlockerNode::create(const std::string& frameName, const cocos2d::Size& size, int unused) {
    auto* blocker = new BlockerNode();
    if (!blocker->initWithSizeAndImage(frameName, size, unused)) {
        delete blocker;
        return nullptr;
    }
    blocker->autorelease();
    return blocker;
}

// The blocker exists to stop the board below from being used, so a made blocker always has its
// touch handlers, and they swallow what they claim. An image missing from the bundle must not take the
// blocking away with it: the shared placeholder stands in.
bool BlockerNode::initWithSizeAndImage(const std::string& frameName, const cocos2d::Size&, int) {
    if (!init()) return false;
    backgroundSprite = BundleFrame::SpriteOrPlaceholder(frameName);
    const cocos2d::Size image = backgroundSprite->getContentSize();
    backgroundSprite->setScaleX(ViewMetrics::_size.width / image.width);
    backgroundSprite->setScaleY(ViewMetrics::_size.height / image.height);
    backgroundSprite->setPosition(ViewMetrics::_center);
    addChild(backgroundSprite);
    return true;
}

bool BlockerNode::init() {
    if (!LayerColor::init()) return false;
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](cocos2d::Touch* touch, cocos2d::Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](cocos2d::Touch* touch, cocos2d::Event* event) {
        onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [this](cocos2d::Touch* touch, cocos2d::Event* event) {
        onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [this](cocos2d::Touch* touch, cocos2d::Event* event) {
        onTouchEnded(touch, event);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void BlockerNode::showBackground(bool show) {
    if (backgroundSprite) backgroundSprite->setVisible(show);
}

bool BlockerNode::onTouchBegan(cocos2d::Touch*, cocos2d::Event*) {
    return true;
}

void BlockerNode::onTouchMoved(cocos2d::Touch*, cocos2d::Event*) {}

void BlockerNode::onTouchEnded(cocos2d::Touch*, cocos2d::Event*) {
    cocos2d::__NotificationCenter::getInstance()->postNotification(kClickedNotification);
}
