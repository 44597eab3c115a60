/*
 * Wraps one sprite frame and holds a reference to it until it is replaced or the wrapper dies.
 */
#include "2d/AnimationFrame.h"

#include <new>

#include "2d/SpriteFrame.h"

NS_CC_BEGIN

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame) {
    auto* frame = new (std::nothrow) AnimationFrame();
    if (!frame) return nullptr;
    frame->setSpriteFrame(spriteFrame);
    frame->autorelease();
    return frame;
}

AnimationFrame::~AnimationFrame() {
    CC_SAFE_RELEASE(_spriteFrame);
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    // Retain before release, so that setting the frame already held cannot free it.
    CC_SAFE_RETAIN(frame);
    CC_SAFE_RELEASE(_spriteFrame);
    _spriteFrame = frame;
}

NS_CC_END
