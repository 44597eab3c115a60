/*
 * Each setter lets the engine control take the value first, then writes the same value to the
 * direct children, replacing whatever they had of their own.
 */
#include "game/ui/CCUIControl.h"

bool CCUIControl::init() { return Control::init(); }

void CCUIControl::setOpacity(uint8_t opacity) {
    Control::setOpacity(opacity);
    for (cocos2d::Node* child : _children) child->setOpacity(opacity);
}

void CCUIControl::setColor(const cocos2d::Color3B& color) {
    Control::setColor(color);
    for (cocos2d::Node* child : _children) child->setColor(color);
}

void CCUIControl::setOpacityModifyRGB(bool opacityModifyRGB) {
    Control::setOpacityModifyRGB(opacityModifyRGB);
    for (cocos2d::Node* child : _children) child->setOpacityModifyRGB(opacityModifyRGB);
}
