/*
 * Builds the bar from two children of one node: the main bar at z-order 10 and the balance strip
 * at 5, so that the strip slides up behind the main bar. create runs init before it hands the bar
 * out, and the show and hide calls rely on the strip made there. isInfoBarShown records the state
 * last asked for and changes at once, even while the slide still runs.
 */
#include "game/ui/NavigationController/NavigationTopBar.h"

#include <cmath>

#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "BundleFrame.h"
#include "base/Director.h"
#include "game/ui/BalanceInfoBar.h"

using cocos2d::Vec2;

namespace {

constexpr float kInfoBarSlide = 0.1f;
constexpr const char* kNavBarBackgroundFrame = "UIAtlas/NavBar-Bg.png";

// The strip stretched to the window's width. A damaged bundle without it gets the shared placeholder,
// stretched as wide, so the bar still centres a screen's title and holds its buttons.
cocos2d::Sprite* makeBackground(float winWidth) {
    cocos2d::Sprite* sprite = BundleFrame::SpriteOrPlaceholder(kNavBarBackgroundFrame);
    const float width = sprite->getContentSize().width;
    if (width > 0) sprite->setScaleX(winWidth / width);
    return sprite;
}

}  // namespace

NavigationTopBar* NavigationTopBar::create() {
    auto* bar = new NavigationTopBar();
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool NavigationTopBar::init() {
    const float winWidth = cocos2d::Director::getInstance()->getWinSize().width;
    mainBar = cocos2d::Node::create();
    cocos2d::Sprite* background = makeBackground(winWidth);
    // As stretched: the strip spans the window, whatever the width of the frame it was cut from.
    const cocos2d::Size backgroundSize = background->getBoundingBox().size;
    background->setTag(kBackgroundTag);
    background->setPosition(backgroundSize.width * 0.5f, backgroundSize.height * 0.5f);
    mainBar->setContentSize(backgroundSize);
    mainBar->setAnchorPoint(Vec2(0.5f, 1.0f));
    mainBar->addChild(background);
    addChild(mainBar, 10);

    infoBar = BalanceInfoBar::create();
    const cocos2d::Size infoSize = infoBar->getContentSize();
    infoBar->setPosition(std::round(infoSize.width * 0.5f), std::round(infoSize.height));
    addChild(infoBar, 5);

    // The bar is as high as both parts together. With a background 40 high and a strip 20 high it
    // is 60: the main bar hangs by its top edge from 60, and the strip's y is 20 when shown and 40
    // when hidden.
    setContentSize(cocos2d::Size(winWidth, backgroundSize.height + infoSize.height));
    mainBar->setPosition(std::round(winWidth * 0.5f), std::round(getContentSize().height));
    isInfoBarShown = true;
    return true;
}

void NavigationTopBar::moveInfoBar(float y, bool animated) {
    // A slide may still be running from the last call. It is stopped first so that two moves never
    // pull at the strip together; the target is absolute, so starting halfway is fine.
    infoBar->stopAllActions();
    const Vec2 target(std::round(infoBar->getPositionX()), std::round(y));
    if (animated) {
        infoBar->runAction(cocos2d::MoveTo::create(kInfoBarSlide, target));
    } else {
        infoBar->setPosition(target);
    }
}

void NavigationTopBar::showInfoBar(bool animated) {
    if (isInfoBarShown) return;
    moveInfoBar(infoBar->getContentSize().height, animated);
    isInfoBarShown = true;
}

void NavigationTopBar::hideInfoBar(bool animated) {
    if (!isInfoBarShown) return;
    moveInfoBar(2 * infoBar->getContentSize().height, animated);
    isInfoBarShown = false;
}
