#pragma once

#include <string>

#include "2d/Animation.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// The process-wide registry of frame animations by name.
class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    // The next getInstance makes a new, empty cache.
    static void destroyInstance();

    ~AnimationCache() override;

    Animation* getAnimation(const std::string& name) const;

protected:
    AnimationCache() = default;

    Map<std::string, Animation*> _animations;

    static AnimationCache* s_sharedAnimationCache;
};

NS_CC_END
