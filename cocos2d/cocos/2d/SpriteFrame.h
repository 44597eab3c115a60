#pragma once

#include <string>

#include "2d/PolygonInfo.h"
#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Texture2D;

// A rectangle of a texture with what is needed to show it as if it had never been trimmed or turned: the
// rotation flag, the trim offset, the untrimmed size, and optionally a triangle mesh and an anchor point.
// Points and pixels convert with the director's content scale factor at the moment of the call.
class SpriteFrame : public Ref, public Clonable {
public:
    // rect in points.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels);

    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                         const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels);
    bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels);

    const Rect& getRectInPixels() const { return _rectInPixels; }
    void setRectInPixels(const Rect& rectInPixels);
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    const Size& getOriginalSize() const { return _originalSize; }
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    const std::string& getTextureFilename() const { return _textureFilename; }

    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    bool hasAnchorPoint() const;

    // The texture, or the texture cache's texture for the file name (not kept in the frame), or null.
    Texture2D* getTexture();
    void setTexture(Texture2D* texture);

    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }
    void setPolygonInfo(const PolygonInfo& polygonInfo) { _polygonInfo = polygonInfo; }
    bool hasPolygonInfo() const { return _polygonInfo.triangles.vertCount != 0; }

    // Keeps everything but the anchor point.
    SpriteFrame* clone() const override;

protected:
    SpriteFrame();

    Vec2 _offset;
    Vec2 _anchorPoint;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Texture2D* _texture = nullptr;
    std::string _textureFilename;
    PolygonInfo _polygonInfo;
};

NS_CC_END
