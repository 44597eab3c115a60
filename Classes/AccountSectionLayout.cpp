#include "AccountSectionLayout.h"

#include "2d/Layer.h"
#include "2d/Menu.h"
#include "base/Director.h"
#include "game/ui/MenuPopup.h"

void AccountSectionLayout::Fit(cocos2d::Layer* section, MenuPopup* popup) {
    const cocos2d::Size size = popup->GetPopupSize();
    // The rows hang down from the list's position, a fortieth of the visible width in from its left.
    const float inset = cocos2d::Director::getInstance()->getVisibleSize().width / 40;
    cocos2d::Node* rows = popup->GetPopup();
    rows->setPosition(-inset, size.height);
    section->addChild(rows, 1);
    section->setContentSize(size);
    section->setIgnoreAnchorPointForPosition(false);
    section->setAnchorPoint(cocos2d::Vec2(0.5f, 0));
}
