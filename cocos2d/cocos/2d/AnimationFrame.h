#pragma once

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class SpriteFrame;

// One frame of a frame animation: the sprite frame it shows.
class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame);

    ~AnimationFrame() override;

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* frame);

protected:
    AnimationFrame() = default;

    SpriteFrame* _spriteFrame = nullptr;
};

NS_CC_END
