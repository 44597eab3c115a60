#pragma once

#include "2d/Sprite.h"

// An invisible container: it draws nothing of its own, and its children take on its opacity, so a
// picture built of several sprites fades as one.
class SpriteWithInheritedOpacity : public cocos2d::Sprite {
public:
    // Null when the sprite cannot be initialised.
    static SpriteWithInheritedOpacity* create();

    using cocos2d::Sprite::addChild;
    // Only this form copies the opacity at once; the forms with a z-order leave it to the next setOpacity.
    void addChild(cocos2d::Node* child) override;
    void draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) override;
    void setOpacity(uint8_t opacity) override;

    // Gives every child of the sprite the sprite's own opacity; containers among them pass it on.
    virtual void setChildrenOpacity(cocos2d::Sprite* sprite);
};
