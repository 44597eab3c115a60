/*
 * Creates the shared cache on first use and looks animations up in it by name.
 */
#include "2d/AnimationCache.h"

#include <new>

NS_CC_BEGIN

AnimationCache* AnimationCache::s_sharedAnimationCache = nullptr;

AnimationCache* AnimationCache::getInstance() {
    if (!s_sharedAnimationCache) s_sharedAnimationCache = new (std::nothrow) AnimationCache();
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance() {
    CC_SAFE_RELEASE_NULL(s_sharedAnimationCache);
}

AnimationCache::~AnimationCache() = default;

Animation* AnimationCache::getAnimation(const std::string& name) const {
    // The map's at gives null for an unknown name and adds no entry.
    return _animations.at(name);
}

NS_CC_END
