/*
 * Passes its opacity down to its children, once when a child is added and again at each change,
 * while its empty draw leaves the children to be drawn by the usual node traversal.
 */
#include "game/ui/SpriteWithInheritedOpacity.h"

#include <new>

SpriteWithInheritedOpacity* SpriteWithInheritedOpacity::create() {
    auto* sprite = new (std::nothrow) SpriteWithInheritedOpacity();
    if (sprite == nullptr) return nullptr;
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void SpriteWithInheritedOpacity::addChild(cocos2d::Node* child) {
    cocos2d::Sprite::addChild(child);
    if (child != nullptr) child->setOpacity(getOpacity());
}

void SpriteWithInheritedOpacity::draw(cocos2d::Renderer*, const cocos2d::Mat4&, uint32_t) {}

void SpriteWithInheritedOpacity::setOpacity(uint8_t opacity) {
    // The base call comes first, since setChildrenOpacity reads the new value back through
    // getOpacity.
    cocos2d::Sprite::setOpacity(opacity);
    setChildrenOpacity(this);
}

void SpriteWithInheritedOpacity::setChildrenOpacity(cocos2d::Sprite* sprite) {
    if (sprite == nullptr) return;
    for (cocos2d::Node* child : sprite->getChildren()) {
        if (child != nullptr) child->setOpacity(sprite->getOpacity());
    }
}
