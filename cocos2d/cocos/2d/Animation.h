#pragma once

#include "2d/AnimationFrame.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class SpriteFrame;

// A frame animation: its frames in order. Sprites show one of them by number
// (Sprite::setDisplayFrameWithAnimationName).
class Animation : public Ref {
public:
    static Animation* create();

    void addSpriteFrame(SpriteFrame* frame);
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }

protected:
    Animation() = default;

    Vector<AnimationFrame*> _frames;
};

NS_CC_END
