/*
 * Declares a node that shows one image through an inner Sprite and keeps the state needed to draw
 * it as a grid: texture region, insets, trim offset, original size, flips and render mode. The
 * create and init families take the first image, while updateWithSprite and setSpriteFrame take a
 * later one. The protected helpers form the build path: calculateUV and calculateVertices produce
 * two lists, which calculateTriangles takes together. Since rebuilding is lazy, the mesh may lag
 * behind the values the getters report while isSlicesDirty returns true.
 */
#pragma once

#include <string>
#include <vector>

#include "2d/BlendProtocol.h"
#include "2d/Node.h"
#include "base/Types.h"
#include "math/Rect.h"
#include "platform/PlatformMacros.h"
#include "renderer/TrianglesCommand.h"

NS_CC_BEGIN

class Sprite;
class Texture2D;
class SpriteBatchNode;
class SpriteFrame;

namespace ui {

// An image stretched to any size with undistorted borders: the cap insets cut it into a 3 x 3 grid
// whose corners keep their size, whose edges stretch one way and whose centre stretches both ways.
// The whole grid is one triangles command (16 vertices, 54 indices). Simple rendering draws the image
// as one stretched quad; with nine-slice off the plain sprite is drawn at its own size.
class Scale9Sprite : public Node, public BlendProtocol {
public:
    enum class State { NORMAL = 0, GRAY = 1 };
    enum class RenderingType { SIMPLE = 0, SLICE = 1 };

    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    // The insets come first here because a file followed by a single Rect already means a texture
    // region. Swapping the two arguments still compiles but selects the other overload.
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchnode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchnode, const Rect& rect, const Rect& capInsets);

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    // Leaving out the insets passes Rect::ZERO, not the insets now in force; a caller who wants
    // the present ones has to pass them explicitly.
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets = Rect::ZERO);

    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }

    void setCapInsets(const Rect& insets);
    // Returns a reference to the member, so a caller that needs the old insets after changing them
    // must take a copy first.
    const Rect& getCapInsets() const { return _capInsetsInternal; }
    void updateCapInset();
    // These four take the thickness of one border each instead of a Rect. On a 100 x 60 image,
    // borders of 10 left, 20 right, 5 top and 15 bottom leave a centre 70 wide and 40 high.
    void setInsetLeft(float left);
    void setInsetTop(float top);
    void setInsetRight(float right);
    void setInsetBottom(float bottom);
    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }
    void setState(State state);
    State getState() const { return _brightState; }

    // Goes through the virtual setContentSize, while the getter below reads _preferredSize. An
    // override of setContentSize therefore has to keep that field current.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return _preferredSize; }
    const Size& getOriginalSize() const { return _originalSize; }
    // Null until an image has been set, as the pointer starts out that way. No reference is added
    // for the caller.
    Sprite* getSprite() const { return _scale9Image; }
    void resetRender();

    // The grid is rebuilt lazily; these report whether a rebuild is pending.
    bool isSlicesDirty() const { return _sliceSpriteDirty; }

    // Node
    ~Scale9Sprite() override;
    bool init() override;
    void setGlobalZOrder(float globalZOrder) override;
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    float getScale() const override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void setGLProgram(GLProgram* glprogram) override;
    void setGLProgramState(GLProgramState* glProgramState) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

protected:
    Scale9Sprite();

    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    // Rebuilds the grid's vertices and indices and hands them to the image as its mesh.
    void createSlicedSprites();
    void cleanupSlicedSprites();
    void adjustNoneScale9ImagePosition();
    // How much of each border the trimmed frame cut away, in pixels.
    struct Trims {
        float left, top, right, bottom;
    };
    // The lists from this method and calculateVertices are paired up by calculateTriangles, so
    // both must keep the same order and be computed from the same insets, original size and trims.
    std::vector<Vec2> calculateUV(Texture2D* texture, const Rect& capInsets, const Size& originalSize,
                                  const Trims& trims);
    std::vector<Vec2> calculateVertices(const Rect& capInsets, const Size& originalSize, const Trims& trims);
    // Three cells per axis need four grid lines, hence 4 x 4 = 16 shared vertices; nine cells of
    // two triangles with three corners each give 54 indices.
    void calculateTriangles(const std::vector<Vec2>& uv, const std::vector<Vec2>& vertices);

    Rect _spriteRect;
    bool _spriteFrameRotated = false;
    Rect _capInsetsInternal;
    Sprite* _scale9Image = nullptr;
    bool _scale9Enabled = true;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Size _originalSize;
    Vec2 _offset;
    Size _preferredSize;
    float _insetLeft = 0.0f;
    float _insetTop = 0.0f;
    float _insetRight = 0.0f;
    float _insetBottom = 0.0f;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _isPatch9 = false;
    State _brightState = State::NORMAL;
    Vec2 _nonSliceSpriteAnchor = Vec2(0.5f, 0.5f);
    // The buffers are members because a triangles command refers to its vertices and indices by
    // raw pointer and is executed after draw has returned. Resizing a vector can move its storage,
    // so the pointers must be handed over again afterwards.
    std::vector<V3F_C4B_T2F> _sliceVertices;
    std::vector<unsigned short> _sliceIndices;
    bool _sliceSpriteDirty = false;
    RenderingType _renderingType = RenderingType::SLICE;
    bool _insideBounds = true;
    TrianglesCommand _trianglesCommand;

private:
    // A copy would hold the same raw _scale9Image pointer as the original, leaving two nodes in
    // charge of one image.
    CC_DISALLOW_COPY_AND_ASSIGN(Scale9Sprite);
};

}  // namespace ui

NS_CC_END
