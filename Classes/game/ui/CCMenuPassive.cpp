/*
 * Gives a layer the size and centre of the window and stacks its children in one column, using
 * their scaled heights.
 */
#include "game/ui/CCMenuPassive.h"

#include <new>

#include "base/Director.h"

USING_NS_CC;

CCMenuPassive* CCMenuPassive::create() {
    auto* menu = new (std::nothrow) CCMenuPassive();
    if (menu != nullptr && menu->init()) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool CCMenuPassive::init() {
    if (!Layer::init()) return false;
    const Size window = Director::getInstance()->getWinSize();
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(window);
    setPosition(Vec2(window.width / 2, window.height / 2));
    return true;
}

void CCMenuPassive::alignItemsVertically() {
    // Starting one padding below zero leaves gaps only between children: heights 20 and 30 give -5
    // + 25 + 35 = 55. In a layer 320 high the column then starts at 160 + 27.5 = 187.5 and ends at
    // 132.5.
    float height = -kVerticalPadding;
    for (Node* child : getChildren()) height += child->getContentSize().height * child->getScaleY() + kVerticalPadding;
    const Size size = getContentSize();
    float y = size.height / 2 + height / 2;
    for (Node* child : getChildren()) {
        const float childHeight = child->getContentSize().height * child->getScaleY();
        const Vec2 anchor = child->getAnchorPoint();
        child->setPosition(Vec2(size.width / 2 + (anchor.x - 0.5f) * child->getContentSize().width,
                                y - childHeight + anchor.y * childHeight));
        y -= childHeight + kVerticalPadding;
    }
}
