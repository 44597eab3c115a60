/*
 * Wraps sprite frames in AnimationFrame objects and keeps them in a list that retains each one it
 * takes.
 */
#include "2d/Animation.h"

#include <new>

NS_CC_BEGIN

Animation* Animation::create() {
    auto* animation = new (std::nothrow) Animation();
    if (animation) animation->autorelease();
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    AnimationFrame* animationFrame = AnimationFrame::create(frame);
    if (animationFrame) _frames.pushBack(animationFrame);
}

NS_CC_END
