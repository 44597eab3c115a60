/*
 * Looks a frame up in the shared sprite-frame cache and, on a miss, makes a small clear one and
 * stores it under the missing name. Later lookups then find it like any other frame. Sprites are
 * made on top of that lookup.
 */
#include "BundleFrame.h"

#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"

namespace {

// Pixels a side: enough for the placeholder's points at the largest content scale.
constexpr int kPlaceholderPixels = 8;

cocos2d::SpriteFrame* makePlaceholder() {
    // Four zero bytes for each of 8 x 8 pixels, 256 in all; alpha 0 makes them invisible.
    const std::vector<unsigned char> clear(kPlaceholderPixels * kPlaceholderPixels * 4, 0);
    auto* texture = new cocos2d::Texture2D();
    const bool made = texture->initWithData(clear.data(), static_cast<ssize_t>(clear.size()),
                                            cocos2d::Texture2D::PixelFormat::RGBA8888, kPlaceholderPixels,
                                            kPlaceholderPixels, cocos2d::Size(kPlaceholderPixels, kPlaceholderPixels));
    // The rectangle is in points: at a content scale of 4 its 2 points span all 8 pixels.
    cocos2d::SpriteFrame* frame =
        made ? cocos2d::SpriteFrame::createWithTexture(
                   texture, cocos2d::Rect(0, 0, BundleFrame::kPlaceholderPoints, BundleFrame::kPlaceholderPoints))
             : nullptr;
    // Gives up the reference from new. The frame holds its own, and a texture that failed to
    // initialise is freed here.
    texture->release();
    return frame;
}

}  // namespace

cocos2d::SpriteFrame* BundleFrame::FrameOrPlaceholder(const std::string& name) {
    cocos2d::SpriteFrameCache* cache = cocos2d::SpriteFrameCache::getInstance();
    if (cocos2d::SpriteFrame* frame = cache->getSpriteFrameByName(name)) return frame;
    cocos2d::log("sprite frame '%s' is missing; a placeholder stands in", name.c_str());
    cocos2d::SpriteFrame* placeholder = makePlaceholder();
    cache->addSpriteFrame(placeholder, name);
    return placeholder;
}

cocos2d::Sprite* BundleFrame::SpriteOrPlaceholder(const std::string& name) {
    cocos2d::SpriteFrame* frame = FrameOrPlaceholder(name);
    cocos2d::Sprite* sprite = frame != nullptr ? cocos2d::Sprite::createWithSpriteFrame(frame) : nullptr;
    return sprite != nullptr ? sprite : cocos2d::Sprite::create();
}
