/*
 * Builds sprite frames and keeps their measures twice, in pixels and in points. The factories, the
 * short and filename initializers and clone all end in the long initWithTexture, which takes
 * pixels and divides by the director's content scale factor to get points. The results are stored,
 * so a later change of that factor leaves an existing frame's points as they were. A frame retains
 * its texture, or holds a file name that getTexture looks up on demand.
 */
#include "2d/SpriteFrame.h"

#include <cmath>
#include <limits>
#include <new>

#include "base/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

NS_CC_BEGIN

namespace {

float contentScaleFactor() {
    return Director::getInstance()->getContentScaleFactor();
}

Rect toPixels(const Rect& r) {
    const float f = contentScaleFactor();
    return Rect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}

Rect toPoints(const Rect& r) {
    const float f = contentScaleFactor();
    return Rect(r.origin.x / f, r.origin.y / f, r.size.width / f, r.size.height / f);
}

// NaN marks an unset anchor, which leaves (0, 0) free to be a real one. It must be tested with
// isnan, because NaN is unequal even to itself.
constexpr float kNoAnchor = std::numeric_limits<float>::quiet_NaN();

}  // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame) return nullptr;
    frame->initWithTexture(texture, rect);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels) {
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame) return nullptr;
    frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
    frame->autorelease();
    return frame;
}

SpriteFrame::SpriteFrame() : _anchorPoint(kNoAnchor, kNoAnchor) {}

SpriteFrame::~SpriteFrame() {
    CC_SAFE_RELEASE(_texture);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect) {
    // At scale factor 2, a 10 by 20 point rect becomes 20 by 40 pixels, and the long overload
    // derives 10 by 20 points again. The untrimmed size equals the rect's, as nothing was cut
    // away.
    const Rect rectInPixels = toPixels(rect);
    return initWithTexture(texture, rectInPixels, false, Vec2::ZERO, rectInPixels.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels) {
    setTexture(texture);
    const float f = contentScaleFactor();
    _rectInPixels = rectInPixels;
    _rect = toPoints(rectInPixels);
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / f, offsetInPixels.y / f);
    _originalSizeInPixels = untrimmedSizeInPixels;
    _originalSize = Size(untrimmedSizeInPixels.width / f, untrimmedSizeInPixels.height / f);
    _rotated = rotated;
    // Initializing clears the anchor, so a custom one has to be set afterwards.
    _anchorPoint = Vec2(kNoAnchor, kNoAnchor);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels) {
    initWithTexture(nullptr, rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
    _textureFilename = filename;
    return true;
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels) {
    _rectInPixels = rectInPixels;
    _rect = toPoints(rectInPixels);
}

bool SpriteFrame::hasAnchorPoint() const {
    return !std::isnan(_anchorPoint.x);
}

Texture2D* SpriteFrame::getTexture() {
    if (_texture) return _texture;
    if (_textureFilename.empty()) return nullptr;
    return Director::getInstance()->getTextureCache()->addImage(_textureFilename);
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (_texture == texture) return;
    // The new texture is retained first, so it survives even if the old one held the last other
    // reference to it.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
}

SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new (std::nothrow) SpriteFrame();
    if (!copy) return nullptr;
    // Points are recomputed from the pixel values at the current scale factor. The texture is set
    // afterwards because this call resets it to null.
    copy->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels,
                                  _originalSizeInPixels);
    copy->setTexture(_texture);
    copy->setPolygonInfo(_polygonInfo);
    copy->autorelease();
    return copy;
}

NS_CC_END
