#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "2d/PolygonInfo.h"
#include "2d/TextureProtocol.h"
#include "base/Types.h"
#include "math/Rect.h"
#include "platform/PlatformMacros.h"
#include "renderer/TrianglesCommand.h"

NS_CC_BEGIN

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// The textured node: shows a rectangle of a texture (or a mesh cut from it). Self-rendered it queues one
// triangles command per frame with its vertices in node space; as a descendant of a SpriteBatchNode it
// writes its quad, transformed into the batch node's space, into the batch node's atlas instead.
class Sprite : public Node, public TextureProtocol {
public:
    // The texture cache key of the white 2 x 2 texture that stands in for a missing texture.
    static const char* const CC_2x2_WHITE_IMAGE_KEY;

    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    // --- Batching ---
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(SpriteBatchNode* spriteBatchNode);

    // --- Texture and frame ---
    virtual void setTexture(const std::string& filename);
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { _rect = rect; }
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);

    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // --- Inits ---
    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    // --- Queries ---
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    ssize_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    const Mat4& getTransformToBatch() const { return _transformToBatch; }
    bool isInsideBounds() const { return _insideBounds; }
    const std::string& getResourceName() const { return _fileName; }
    int getResourceType() const { return _fileType; }

    const PolygonInfo& getPolygonInfo() const { return _polyInfo; }
    void setPolygonInfo(const PolygonInfo& info);

    bool isFlippedX() const { return _flippedX; }
    void setFlippedX(bool flippedX);
    bool isFlippedY() const { return _flippedY; }
    void setFlippedY(bool flippedY);

    // --- Node ---
    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& pos) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float sx) override;
    void setSkewY(float sy) override;
    void setAnchorPoint(const Vec2& anchor) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setIgnoreAnchorPointForPosition(bool value) override;

    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void sortAllChildren() override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;

    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    virtual void setDirtyRecursively(bool value);
    virtual void setReorderChildDirtyRecursively();

protected:
    Sprite();
    ~Sprite() override;

    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();
    void updateColor() override;

    // After a transform setter: marks this sprite (and its subtree) for recomputation once.
    void markTransformChanged();
    // The bottom-left of the quad inside the content box, from the trim offset and the flips.
    void updateOffsetPosition();
    // The quad's four positions in node space, from the offset position and the rect.
    void setQuadPositionsInNodeSpace();
    // Runs addChild's batch bookkeeping for a child added to a batched sprite.
    // False (with a log line) when the child cannot be batched.
    bool appendChildToBatch(Node* child);

    TextureAtlas* _textureAtlas = nullptr;
    ssize_t _atlasIndex = -1;
    SpriteBatchNode* _batchNode = nullptr;
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _shouldBeHidden = false;
    Mat4 _transformToBatch;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Texture2D* _texture = nullptr;
    SpriteFrame* _spriteFrame = nullptr;
    TrianglesCommand _trianglesCommand;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    V3F_C4B_T2F_Quad _quad;
    PolygonInfo _polyInfo;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _insideBounds = true;
    std::string _fileName;
    int _fileType = 0;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(Sprite);
};

NS_CC_END
