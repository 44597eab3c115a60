/*
 * Draws a rectangle or a polygon of a texture, by itself or as one quad of a batch node's atlas.
 * Loading a file or applying a frame goes through setTextureRect(), which works out the size, the
 * trim offset, the texture coordinates and the corner positions. Without a batch node, draw()
 * hands the triangles to the renderer. With one, setters mark the sprite dirty, and
 * updateTransform() later writes the corners, in the batch's space, to the sprite's atlas slot.
 * Both ways share _quad, to which _polyInfo points unless a polygon has replaced it.
 */
#include "2d/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/Camera.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

NS_CC_BEGIN

const char* const Sprite::CC_2x2_WHITE_IMAGE_KEY = "/cc_2x2_white_image";

namespace {

float contentScaleFactor() {
    return Director::getInstance()->getContentScaleFactor();
}

TextureCache* textureCache() {
    return Director::getInstance()->getTextureCache();
}

// Objects arrive with the one reference from new: a failed one gives it up, and a good one hands
// it to the autorelease pool, so callers retain what they keep.
template <typename T>
T* finishCreate(T* object, bool initialised) {
    if (!initialised) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The white stand-in for a missing texture, made once and kept by the texture cache.
Texture2D* whiteTexture() {
    TextureCache* cache = textureCache();
    Texture2D* texture = cache->getTextureForKey(Sprite::CC_2x2_WHITE_IMAGE_KEY);
    if (texture) return texture;
    static const unsigned char kWhitePixels[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    auto* image = new (std::nothrow) Image();
    if (!image) return nullptr;
    if (image->initWithRawData(kWhitePixels, sizeof(kWhitePixels), 2, 2, 8, false)) {
        texture = cache->addImage(image, Sprite::CC_2x2_WHITE_IMAGE_KEY);
    }
    image->release();
    return texture;
}

}  // namespace

Sprite* Sprite::create() {
    auto* sprite = new (std::nothrow) Sprite();
    return sprite ? finishCreate(sprite, sprite->init()) : nullptr;
}

Sprite* Sprite::create(const std::string& filename) {
    auto* sprite = new (std::nothrow) Sprite();
    return sprite ? finishCreate(sprite, sprite->initWithFile(filename)) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* sprite = new (std::nothrow) Sprite();
    return sprite ? finishCreate(sprite, sprite->initWithTexture(texture)) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* sprite = new (std::nothrow) Sprite();
    return sprite ? finishCreate(sprite, sprite->initWithTexture(texture, rect, rotated)) : nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    auto* sprite = new (std::nothrow) Sprite();
    return sprite ? finishCreate(sprite, sprite->initWithSpriteFrame(spriteFrame)) : nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) return nullptr;
    return createWithSpriteFrame(frame);
}

Sprite::Sprite() {
    memset(static_cast<void*>(&_quad), 0, sizeof(_quad));
    // _polyInfo is pointed at _quad, so loops over _polyInfo.triangles.verts write straight into
    // the quad's four corners.
    _polyInfo.setQuad(&_quad);
}

Sprite::~Sprite() {
    CC_SAFE_RELEASE(_spriteFrame);
    CC_SAFE_RELEASE(_texture);
}

// ---------------------------------------------------------------------------------------------
// Inits

bool Sprite::init() {
    // A null texture becomes the white one in setTexture(), and the zero rect gives the sprite no
    // size until another rect is set.
    initWithTexture(nullptr, Rect::ZERO);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    bool result = false;
    if (Node::init()) {
        // Cleared before setTexture(), which returns early for a batched sprite.
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;

        memset(static_cast<void*>(&_quad), 0, sizeof(_quad));
        // memset left alpha at 0, and corners of that colour would be invisible.
        const Color4B white(255, 255, 255, 255);
        _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = white;

        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
        result = true;
    }
    // setBatchNode(nullptr) has just cleared both flags; they are raised again so that the first
    // update inside a batch builds the quad.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty()) return false;
    _fileName = filename;
    _fileType = 0;
    Texture2D* texture = textureCache()->addImage(filename);
    if (!texture) return false;
    Rect rect;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    if (filename.empty()) return false;
    _fileName = filename;
    _fileType = 0;
    Texture2D* texture = textureCache()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    if (spriteFrameName.empty()) return false;
    _fileName = spriteFrameName;
    _fileType = 1;
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return false;
    // This step knows nothing of rotation or trimming; setSpriteFrame() then applies both.
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithPolygon(const PolygonInfo& info) {
    Texture2D* texture = textureCache()->addImage(info.filename);
    if (!texture || !initWithTexture(texture)) return false;
    // Copied after initWithTexture(), which points _polyInfo at the quad. The rect is in pixels,
    // so a width of 200 at a scale factor of 2 gives a content width of 100.
    _polyInfo = info;
    const float f = contentScaleFactor();
    setContentSize(Size(info.rect.size.width / f, info.rect.size.height / f));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Texture, rect and frame

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = textureCache()->addImage(filename);
    setTexture(texture);
    // A whole image has no trimmed border, so the offset of an earlier frame must go before
    // setTextureRect() uses it. If the file cannot be loaded, the rect stays empty and the white
    // texture is used.
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) texture = whiteTexture();
    // A batched sprite draws with the atlas's texture.
    if (_batchNode || _texture == texture) return;
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
    updateBlendFunc();
}

// Blending and colour must agree: premultiplied texels need the sprite's colour multiplied by its
// opacity too, which updateColor() does when _opacityModifyRGB is set, while the other blend
// function applies alpha during blending.
void Sprite::updateBlendFunc() {
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // Rotation, size and rect are stored first, since the coordinates depend on the rotation and
    // the offset on the content size and the rect. A batched sprite leaves its corners to
    // updateTransform(), as they lie in another space.
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    updateOffsetPosition();

    if (_batchNode) {
        setDirty(true);
    } else {
        setQuadPositionsInNodeSpace();
    }
    // Goes back to the plain quad and drops a polygon set earlier, so a caller that wants one has
    // to set it after this call.
    _polyInfo.setQuad(&_quad);
}

// Finds the lower left corner of the trimmed rect inside the untrimmed content. With a content
// width of 100, a rect width of 60 and an offset of 5, x is 5 + 20 = 25; flipped it is -5 + 20 =
// 15, which leaves the same 25 on the other side.
void Sprite::updateOffsetPosition() {
    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relativeOffset.x = -relativeOffset.x;
    if (_flippedY) relativeOffset.y = -relativeOffset.y;
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2;
}

void Sprite::setQuadPositionsInNodeSpace() {
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices.set(x1, y1, 0.0f);
    _quad.br.vertices.set(x2, y1, 0.0f);
    _quad.tl.vertices.set(x1, y2, 0.0f);
    _quad.tr.vertices.set(x2, y2, 0.0f);
}

void Sprite::setTextureCoords(const Rect& rect) {
    Texture2D* texture = _batchNode ? (_textureAtlas ? _textureAtlas->getTexture() : nullptr) : _texture;
    if (!texture) return;

    const float f = contentScaleFactor();
    const float x = rect.origin.x * f;
    const float y = rect.origin.y * f;
    const float w = rect.size.width * f;
    const float h = rect.size.height * f;
    const auto atlasWidth = static_cast<float>(texture->getPixelsWide());
    const auto atlasHeight = static_cast<float>(texture->getPixelsHigh());

    // The frame lies on its side in the atlas and takes up h across and w down. For a rect at (0,
    // 0) of 100 by 50 pixels in a 200 by 200 texture, right is 0.25 and bottom 0.5, so the
    // sprite's lower edge runs from (0, 0) to (0, 0.5), down the left side of the stored image.
    if (_rectRotated) {
        float left = x / atlasWidth;
        float right = (x + h) / atlasWidth;
        float top = y / atlasHeight;
        float bottom = (y + w) / atlasHeight;
        // The sprite's horizontal axis is the vertical one of the stored image, so a flip in x
        // swaps top and bottom.
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        _quad.bl.texCoords = Tex2F(left, top);
        _quad.br.texCoords = Tex2F(left, bottom);
        _quad.tl.texCoords = Tex2F(right, top);
        _quad.tr.texCoords = Tex2F(right, bottom);
        return;
    }
    float left = x / atlasWidth;
    float right = (x + w) / atlasWidth;
    // The coordinate grows downwards from the image's top row, so the bottom corners take the
    // larger value: y = 20 and h = 40 in a texture 100 pixels high give 0.2 for the top and 0.6
    // for the bottom.
    float top = y / atlasHeight;
    float bottom = (y + h) / atlasHeight;
    if (_flippedX) std::swap(left, right);
    if (_flippedY) std::swap(top, bottom);
    _quad.bl.texCoords = Tex2F(left, bottom);
    _quad.br.texCoords = Tex2F(right, bottom);
    _quad.tl.texCoords = Tex2F(left, top);
    _quad.tr.texCoords = Tex2F(right, top);
}

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    if (spriteFrameName.empty()) return;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) {
        log("Sprite: no sprite frame named '%s'; the frame is unchanged", spriteFrameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* newFrame) {
    if (!newFrame) return;
    if (newFrame != _spriteFrame) {
        newFrame->retain();
        CC_SAFE_RELEASE(_spriteFrame);
        _spriteFrame = newFrame;
    }
    // The offset and the texture are in place before setTextureRect(), which derives positions
    // from the one and coordinates from the size of the other. The polygon comes after it, because
    // setTextureRect() resets _polyInfo to the quad.
    _unflippedOffsetPositionFromCenter = newFrame->getOffset();

    Texture2D* texture = newFrame->getTexture();
    if (texture != _texture) setTexture(texture);

    _rectRotated = newFrame->isRotated();
    setTextureRect(newFrame->getRect(), _rectRotated, newFrame->getOriginalSize());
    if (newFrame->hasPolygonInfo()) _polyInfo = newFrame->getPolygonInfo();
    if (newFrame->hasAnchorPoint()) setAnchorPoint(newFrame->getAnchorPoint());
}

// Without a frame of its own the sprite describes its current state as a new one. The rect, offset
// and size go in as pixels, so a width of 50 points at a factor of 2 becomes 100.
SpriteFrame* Sprite::getSpriteFrame() const {
    if (_spriteFrame) return _spriteFrame;
    const float f = contentScaleFactor();
    const Rect rectInPixels(_rect.origin.x * f, _rect.origin.y * f, _rect.size.width * f,
                            _rect.size.height * f);
    return SpriteFrame::createWithTexture(
        _texture, rectInPixels, _rectRotated,
        Vec2(_unflippedOffsetPositionFromCenter.x * f, _unflippedOffsetPositionFromCenter.y * f),
        Size(_contentSize.width * f, _contentSize.height * f));
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame || !_texture) return false;
    Texture2D* texture = frame->getTexture();
    // Compares rect, GL texture name and offset, not frame pointers, so a separate frame with
    // equal values counts as displayed.
    return frame->getRect().equals(_rect) && texture && texture->getName() == _texture->getName() &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex) {
    if (animationName.empty()) return;
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (!animation || frameIndex < 0 || frameIndex >= animation->getFrames().size()) {
        log("Sprite: no frame %ld in animation '%s'; the frame is unchanged", static_cast<long>(frameIndex),
            animationName.c_str());
        return;
    }
    setSpriteFrame(animation->getFrames().at(frameIndex)->getSpriteFrame());
}

void Sprite::setPolygonInfo(const PolygonInfo& info) {
    _polyInfo = info;
}

// ---------------------------------------------------------------------------------------------
// Flipping and colour

void Sprite::setFlippedX(bool flippedX) {
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    // Mirrors the corners within the content width and leaves the texture coordinates alone: with
    // a width of 100, x = 10 becomes 90. A later setTextureRect() builds unmirrored corners and
    // swaps the coordinates instead, which gives the same picture.
    V3F_C4B_T2F* verts = _polyInfo.triangles.verts;
    for (int i = 0; i < _polyInfo.triangles.vertCount; ++i) {
        verts[i].vertices.x = _contentSize.width - verts[i].vertices.x;
    }
    // The quad is rebuilt from the offset when the sprite is batched or leaves its batch; a trimmed
    // frame's offset must be mirrored with it or the sprite jumps by twice its trim offset.
    updateOffsetPosition();
    if (_textureAtlas) setDirty(true);
}

void Sprite::setFlippedY(bool flippedY) {
    if (_flippedY == flippedY) return;
    _flippedY = flippedY;
    V3F_C4B_T2F* verts = _polyInfo.triangles.verts;
    for (int i = 0; i < _polyInfo.triangles.vertCount; ++i) {
        verts[i].vertices.y = _contentSize.height - verts[i].vertices.y;
    }
    // The quad is rebuilt from the offset when the sprite is batched or leaves its batch; a trimmed
    // frame's offset must be mirrored with it or the sprite jumps by twice its trim offset.
    updateOffsetPosition();
    if (_textureAtlas) setDirty(true);
}

void Sprite::updateColor() {
    Color4B color(_displayedColor, _displayedOpacity);
    // Premultiplies the colour: red 200 at opacity 128 becomes 200 * 128 / 255 = 100 in whole
    // numbers, while alpha stays at 128.
    if (_opacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255);
    }
    V3F_C4B_T2F* verts = _polyInfo.triangles.verts;
    for (int i = 0; i < _polyInfo.triangles.vertCount; ++i) verts[i].colors = color;

    if (!_batchNode) return;
    // An index of -1 means that the sprite has no slot in the atlas. With a slot, a new colour
    // needs no new positions, so the quad is sent at once.
    if (_atlasIndex != -1) {
        _textureAtlas->updateQuad(&_quad, _atlasIndex);
    } else {
        setDirty(true);
    }
}

void Sprite::setOpacityModifyRGB(bool modify) {
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    updateColor();
}

// ---------------------------------------------------------------------------------------------
// Batching

void Sprite::setBatchNode(SpriteBatchNode* spriteBatchNode) {
    _batchNode = spriteBatchNode;
    if (!_batchNode) {
        _atlasIndex = -1;
        _textureAtlas = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        // updateTransform() may have left the corners in the batch's space; drawing alone needs
        // them relative to the sprite.
        setQuadPositionsInNodeSpace();
        return;
    }
    _transformToBatch = Mat4::IDENTITY;
    _textureAtlas = _batchNode->getTextureAtlas();
}

void Sprite::updateTransform() {
    if (isDirty()) {
        // Inside a batch the parent is the batch node or a sprite; a sprite given a quad slot without
        // being a child (a label's letter) may sit under any node and is placed as if at the top.
        auto* parentSprite = _parent != _batchNode ? dynamic_cast<Sprite*>(_parent) : nullptr;
        const bool parentHidden = parentSprite && parentSprite->_shouldBeHidden;
        // A hidden sprite keeps its slot, and four equal corners make a quad without area, so
        // nothing is painted. _shouldBeHidden passes this on to child sprites, whose own _visible
        // may still be true.
        if (!_visible || parentHidden) {
            _quad.br.vertices.set(0.0f, 0.0f, 0.0f);
            _quad.tl.vertices.set(0.0f, 0.0f, 0.0f);
            _quad.tr.vertices.set(0.0f, 0.0f, 0.0f);
            _quad.bl.vertices.set(0.0f, 0.0f, 0.0f);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            // Matrices chain down the tree: the parent's matrix to the batch times the sprite's
            // own. The parent has to be up to date by now, which is why Node::updateTransform()
            // goes on to the children only after this sprite is done.
            _transformToBatch = parentSprite ? parentSprite->_transformToBatch * getNodeToParentTransform()
                                             : getNodeToParentTransform();
            const float* m = _transformToBatch.m;
            const float x1 = _offsetPosition.x;
            const float y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width;
            const float y2 = y1 + _rect.size.height;
            const float z = _positionZ;
            // The matrix is stored by columns: m[0] and m[1] are the x axis, m[4] and m[5] the y
            // axis, m[12] and m[13] the translation. With a scale of 2 and a translation of (10,
            // 20), corner (5, 5) goes to (20, 30). z comes from the sprite's own _positionZ.
            auto corner = [m, z](float px, float py) {
                return Vec3(px * m[0] + py * m[4] + m[12], px * m[1] + py * m[5] + m[13], z);
            };
            _quad.bl.vertices = corner(x1, y1);
            _quad.br.vertices = corner(x2, y1);
            _quad.tr.vertices = corner(x2, y2);
            _quad.tl.vertices = corner(x1, y2);
            // Redone along with the corners, which are unmirrored here, so that a flip shows
            // through the coordinates.
            setTextureCoords(_rect);
        }
        if (_textureAtlas) _textureAtlas->updateQuad(&_quad, _atlasIndex);
        // Lowering the flags lets the next setter mark the sprite again; markTransformChanged()
        // returns at once while _recursiveDirty is set.
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void Sprite::setDirtyRecursively(bool value) {
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
    }
}

void Sprite::setReorderChildDirtyRecursively() {
    // sortAllChildren() returns early on a sprite without this flag, so the mark has to climb
    // towards the batch node or a sort from above would not reach this sprite. Stopping at a flag
    // already set keeps the nested calls from repeating the climb.
    if (_reorderChildDirty) return;
    _reorderChildDirty = true;
    for (Node* node = _parent; node && node != _batchNode; node = node->getParent()) {
        if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->setReorderChildDirtyRecursively();
    }
}

void Sprite::markTransformChanged() {
    // Several setters may run before the batch draws; the first marks the sprite and its child
    // sprites, and the rest return here.
    if (_recursiveDirty) return;
    _recursiveDirty = true;
    setDirty(true);
    if (!_children.empty()) setDirtyRecursively(true);
}

// ---------------------------------------------------------------------------------------------
// Transform setters: a batched sprite recomputes its quad at the batch node's next draw.

void Sprite::setScaleX(float scaleX) {
    Node::setScaleX(scaleX);
    markTransformChanged();
}

void Sprite::setScaleY(float scaleY) {
    Node::setScaleY(scaleY);
    markTransformChanged();
}

void Sprite::setScale(float scale) {
    Node::setScale(scale);
    markTransformChanged();
}

void Sprite::setScale(float scaleX, float scaleY) {
    Node::setScale(scaleX, scaleY);
    markTransformChanged();
}

void Sprite::setPosition(const Vec2& pos) {
    Node::setPosition(pos);
    markTransformChanged();
}

void Sprite::setPosition(float x, float y) {
    Node::setPosition(x, y);
    markTransformChanged();
}

void Sprite::setPositionZ(float positionZ) {
    Node::setPositionZ(positionZ);
    markTransformChanged();
}

void Sprite::setSkewX(float sx) {
    Node::setSkewX(sx);
    markTransformChanged();
}

void Sprite::setSkewY(float sy) {
    Node::setSkewY(sy);
    markTransformChanged();
}

void Sprite::setAnchorPoint(const Vec2& anchor) {
    Node::setAnchorPoint(anchor);
    markTransformChanged();
}

void Sprite::setVisible(bool visible) {
    Node::setVisible(visible);
    markTransformChanged();
}

void Sprite::setRotation(float rotation) {
    Node::setRotation(rotation);
    markTransformChanged();
}

void Sprite::setRotationSkewX(float rotationX) {
    Node::setRotationSkewX(rotationX);
    markTransformChanged();
}

void Sprite::setRotationSkewY(float rotationY) {
    Node::setRotationSkewY(rotationY);
    markTransformChanged();
}

void Sprite::setIgnoreAnchorPointForPosition(bool value) {
    Node::setIgnoreAnchorPointForPosition(value);
}

// ---------------------------------------------------------------------------------------------
// Children

bool Sprite::appendChildToBatch(Node* child) {
    // The batch node draws its descendants from its atlas; anything but a sprite has no quad there.
    if (!SpriteBatchNode::isBatchable(child)) {
        log("Sprite: only sprites, holding only sprites, can be added to a batched sprite");
        return false;
    }
    // The child gets its place in the atlas before it joins the child list, and the cast relies on
    // isBatchable() accepting only sprites. When this method returns false, addChild() does not
    // add the child at all.
    _batchNode->appendChild(static_cast<Sprite*>(child));
    if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    return true;
}

void Sprite::addChild(Node* child, int zOrder, int tag) {
    if (!child) return;
    if (_batchNode && !appendChildToBatch(child)) return;
    Node::addChild(child, zOrder, tag);
}

void Sprite::addChild(Node* child, int zOrder, const std::string& name) {
    if (!child) return;
    if (_batchNode && !appendChildToBatch(child)) return;
    Node::addChild(child, zOrder, name);
}

void Sprite::reorderChild(Node* child, int zOrder) {
    if (_batchNode && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, zOrder);
}

void Sprite::removeChild(Node* child, bool cleanup) {
    if (_batchNode) {
        // The atlas slot is given up first, while the child is still held by the list;
        // Node::removeChild() may drop the last reference.
        if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (_batchNode) {
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::sort(_children.begin(), _children.end(), nodeComparisonLess);
    if (_batchNode) {
        // Atlas order depends on the whole subtree, so a batched sprite sorts its children's
        // children too; sprites without the flag return at once.
        for (Node* child : _children) child->sortAllChildren();
    }
    _reorderChildDirty = false;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_texture) return;

    const Camera* visiting = Camera::getVisitingCamera();
    const Camera* defaultCamera = Camera::getDefaultCamera();
    // Another camera sees a different area, so visibility is tested at each draw. With the default
    // camera the last result is reused until the transform or the view projection changes.
    if (visiting != defaultCamera) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    } else if ((flags & FLAGS_TRANSFORM_DIRTY) || (visiting && visiting->isViewProjectionUpdated())) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) return;

    // The command is a member handed over by address, so the sprite must live until the renderer
    // has run it.
    _trianglesCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc,
                           _polyInfo.triangles, transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

std::string Sprite::getDescription() const {
    int textureName = 0;
    if (_batchNode) {
        Texture2D* texture = _batchNode->getTextureAtlas()->getTexture();
        textureName = texture ? static_cast<int>(texture->getName()) : 0;
    } else if (_texture) {
        textureName = static_cast<int>(_texture->getName());
    }
    char buffer[96];
    snprintf(buffer, sizeof(buffer), "<Sprite | Tag = %d, TextureID = %d>", _tag, textureName);
    return buffer;
}

NS_CC_END
