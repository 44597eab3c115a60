/*
 * Draws one image at a chosen size, either as a plain sprite or as a mesh whose borders keep their
 * size while the centre stretches. Initialisers that have an image lead to updateWithSprite, which
 * stores the image, its rect, trim offset and insets and marks the mesh dirty. The next visit
 * rebuilds a dirty mesh through createSlicedSprites, and calculateTriangles stores it in the
 * image's polygon for draw to submit. The image is retained but not added as a child, so visiting,
 * colour, opacity, shader and camera mask are passed on to it by hand.
 */
#include "ui/Scale9Sprite.h"

#include "2d/Camera.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "ui/Helper.h"

NS_CC_BEGIN

namespace ui {

namespace {

// Runs the initialiser on a new sprite. Success hands the reference from new to the autorelease
// pool; failure deletes the sprite at once and gives null, so a factory's caller has nothing to
// release.
template <typename Init>
Scale9Sprite* finish(Scale9Sprite* sprite, Init init) {
    if (init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

bool isZero(const Rect& r) { return r.equals(Rect::ZERO); }

}  // namespace

Scale9Sprite::Scale9Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Scale9Sprite::~Scale9Sprite() {
    cleanupSlicedSprites();
    CC_SAFE_RELEASE(_scale9Image);
}

// ---------------------------------------------------------------------------------------------
// Factories and initialisers

Scale9Sprite* Scale9Sprite::create() {
    return finish(new Scale9Sprite(), [](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return finish(new Scale9Sprite(), [&](Scale9Sprite* s) { return s->initWithFile(file); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    return finish(new Scale9Sprite(), [&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return finish(new Scale9Sprite(),
                  [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    Scale9Sprite* sprite =
        finish(new Scale9Sprite(), [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name); });
    if (!sprite) log("Could not allocate Scale9Sprite()");
    return sprite;
}

bool Scale9Sprite::init() { return Node::init() && init(nullptr, Rect::ZERO, Rect::ZERO); }

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize, const Rect& capInsets) {
    // Without a sprite this succeeds and leaves the node empty, which the plain create relies on.
    if (!sprite) return true;
    Rect insets = capInsets;
    Texture2D* texture = sprite->getTexture();
    if (texture && texture->isContain9PatchInfo()) {
        // Insets given by the caller win over the ones stored for the frame, which are used when
        // the caller's are zero. The flag is set in both cases because the border has to come off
        // the size either way.
        const Rect& patchInsets = texture->getSpriteFrameCapInset(sprite->getSpriteFrame());
        if (!isZero(patchInsets)) {
            _isPatch9 = true;
            if (isZero(insets)) insets = patchInsets;
        }
    }
    return updateWithSprite(sprite, rect, rotated, offset, originalSize, insets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    if (file.empty()) return false;
    // A file that cannot be loaded is a failure, not an empty sprite.
    Sprite* sprite = Sprite::create(file);
    if (!sprite) return false;
    return init(sprite, rect, capInsets);
}

// A zero rect stands for the whole texture; updateWithSprite replaces it with the texture's size.
bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithFile(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file) { return initWithFile(file, Rect::ZERO, Rect::ZERO); }

// The frame supplies what a packed image needs: its rect in the atlas, whether it is stored
// turned, and how far trimming moved its centre from that of the untrimmed picture. A frame
// without a texture fails here.
bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (!spriteFrame || !spriteFrame->getTexture()) return false;
    Sprite* sprite = Sprite::createWithSpriteFrame(spriteFrame);
    if (!sprite) return false;
    return init(sprite, spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOffset(),
                spriteFrame->getOriginalSize(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) { return initWithSpriteFrame(spriteFrame, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return false;
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) { return initWithSpriteFrameName(name, Rect::ZERO); }

// The batch node just lends its texture; the sprite made from it is not added to the batch.
bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchnode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
    if (!batchnode) return false;
    Sprite* sprite = Sprite::createWithTexture(batchnode->getTexture());
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchnode, const Rect& rect, const Rect& capInsets) {
    return initWithBatchNode(batchnode, rect, false, capInsets);
}

// ---------------------------------------------------------------------------------------------
// Applying an image

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

// Makes the sprite's frame the current image. The first sprite is retained and becomes the image;
// a later one just lends its frame, and the image node stays the same. The image itself may be
// passed in, which is how setCapInsets and setScale9Enabled apply new values. The content size
// ends as the image's own untrimmed size, so a caller that wants to keep another size has to set
// it again. Without a sprite the old image is released and the result is false.
bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& textureRect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
    cleanupSlicedSprites();
    if (!sprite) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        CC_SAFE_RELEASE_NULL(_scale9Image);
        return false;
    }
    Texture2D* texture = sprite->getTexture();
    const bool premultiplied = texture && texture->hasPremultipliedAlpha();
    // Chosen from the texture on each call, so a blend function set by hand has to be set again
    // after a change of image or insets.
    _blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    SpriteFrame* frame = sprite->getSpriteFrame();
    if (!frame) return false;
    if (_scale9Image) {
        _scale9Image->setSpriteFrame(frame);
    } else {
        _scale9Image = sprite;
        _scale9Image->retain();
    }
    _scale9Image->setOpacityModifyRGB(premultiplied);

    // A zero rect means the whole texture, and a zero original size means an untrimmed picture. A
    // 60 by 40 point file loaded without a rect gets the rect (0, 0, 60, 40) and the size 60 by
    // 40.
    Rect rect = textureRect;
    if (isZero(rect) && _scale9Image->getTexture()) {
        const Size textureSize = _scale9Image->getTexture()->getContentSize();
        rect = Rect(0, 0, textureSize.width, textureSize.height);
    }
    Size size = originalSize;
    if (size.equals(Size::ZERO)) size = rect.size;

    _spriteRect = rect;
    _spriteFrameRotated = rotated;
    _originalSize = size;
    _preferredSize = size;
    _offset = offset;
    _capInsetsInternal = capInsets;

    if (_scale9Enabled) {
        _scale9Image->setAnchorPoint(Vec2::ZERO);
        _scale9Image->setPosition(Vec2::ZERO);
        _sliceSpriteDirty = true;
    }
    _scale9Image->setBlendFunc(_blendFunc);
    // A shader state already set on the node carries over to the new image; otherwise the recorded
    // bright state picks one.
    if (_glProgramState) {
        _scale9Image->setGLProgramState(_glProgramState);
    } else {
        setState(_brightState);
    }

    // A nine-patch image's 1-pixel border of cap marks is not part of the picture.
    if (_isPatch9) size = Size(size.width - 2, size.height - 2);
    setContentSize(size);
    return true;
}

// A null frame changes nothing. Otherwise the new frame's untrimmed size becomes the content size,
// and the right and bottom insets are worked out after the update because they need the new
// _originalSize.
void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (!spriteFrame) return;
    Sprite* sprite = Sprite::createWithTexture(spriteFrame->getTexture());
    updateWithSprite(sprite, spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOffset(),
                     spriteFrame->getOriginalSize(), capInsets);
    _insetLeft = capInsets.origin.x;
    _insetTop = capInsets.origin.y;
    _insetRight = _originalSize.width - _insetLeft - capInsets.size.width;
    _insetBottom = _originalSize.height - _insetTop - capInsets.size.height;
}

void Scale9Sprite::resetRender() {
    cleanupSlicedSprites();
    CC_SAFE_RELEASE_NULL(_scale9Image);
}

// Empties the arrays the mesh is built in. The polygon already given to the image is a separate
// copy.
void Scale9Sprite::cleanupSlicedSprites() {
    _sliceVertices.clear();
    _sliceIndices.clear();
}

// ---------------------------------------------------------------------------------------------
// Insets, state, rendering type

void Scale9Sprite::setCapInsets(const Rect& insets) {
    // Copied before updateWithSprite resets the content size to the image's own. Without the
    // restoring call at the end, a 60 by 40 image stretched to 200 by 80 would fall back to 60 by
    // 40 when its insets change.
    const Size contentSize = _contentSize;
    updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, insets);
    // The centre rect is also kept as four border widths: an image 60 wide with a left border of
    // 20 and a centre of 20 leaves 20 on the right.
    _insetLeft = insets.origin.x;
    _insetTop = insets.origin.y;
    _insetRight = _originalSize.width - _insetLeft - insets.size.width;
    _insetBottom = _originalSize.height - _insetTop - insets.size.height;
    setContentSize(contentSize);
}

// Turns the four borders back into a centre rect. With a width of 60, left 10 and right 15 the
// centre is 35 wide, and setCapInsets then gets 60 - 10 - 35 = 15 for the right again. So a change
// to one border leaves the other three as they were.
void Scale9Sprite::updateCapInset() {
    setCapInsets(Rect(_insetLeft, _insetTop, _originalSize.width - _insetLeft - _insetRight,
                      _originalSize.height - _insetTop - _insetBottom));
}

void Scale9Sprite::setInsetLeft(float left) {
    _insetLeft = left;
    updateCapInset();
}

void Scale9Sprite::setInsetTop(float top) {
    _insetTop = top;
    updateCapInset();
}

void Scale9Sprite::setInsetRight(float right) {
    _insetRight = right;
    updateCapInset();
}

void Scale9Sprite::setInsetBottom(float bottom) {
    _insetBottom = bottom;
    updateCapInset();
}

void Scale9Sprite::setState(State state) {
    GLProgramState* programState = nullptr;
    if (state == State::NORMAL) {
        programState = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    } else if (state == State::GRAY) {
        programState = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE);
    }
    // The shader goes to the node as well as to the image, so that updateWithSprite finds it in
    // _glProgramState and can give it to a new image. A state without a shader of its own is just
    // recorded.
    if (programState) {
        Node::setGLProgramState(programState);
        if (_scale9Image) _scale9Image->setGLProgramState(programState);
    }
    _brightState = state;
}

void Scale9Sprite::setRenderingType(RenderingType type) {
    if (_renderingType == type) return;
    _renderingType = type;
    // SIMPLE needs a mesh of 4 vertices and the sliced form one of 16, so the next visit has to
    // build a new one.
    _sliceSpriteDirty = true;
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) return;
    // The flag changes first because updateWithSprite and adjustNoneScale9ImagePosition both read
    // it. Switching on applies the stored image again, which returns the content size to the
    // image's own, so a wanted size is set after this call.
    _scale9Enabled = enabled;
    cleanupSlicedSprites();
    markTransformDirty();
    if (_scale9Image) {
        if (enabled) {
            updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, Vec2::ZERO, _originalSize,
                             _capInsetsInternal);
        } else {
            // Back to the sprite's own quad, trim offset included.
            _scale9Image->setSpriteFrame(_scale9Image->getSpriteFrame());
        }
    }
    adjustNoneScale9ImagePosition();
}

void Scale9Sprite::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    if (_scale9Image) _scale9Image->setBlendFunc(blendFunc);
}

// ---------------------------------------------------------------------------------------------
// Size, anchor, flipping and scale

void Scale9Sprite::setContentSize(const Size& size) {
    // An equal size returns before the mesh is marked dirty, so setting the same size again costs
    // no rebuild.
    if (_contentSize.equals(size)) return;
    Node::setContentSize(size);
    _preferredSize = size;
    _sliceSpriteDirty = true;
    adjustNoneScale9ImagePosition();
}

// In plain mode the image is placed, not stretched: its anchor goes to the same fraction of the
// node. In a 100 by 40 node with the anchor (0.5, 0.5) the image's centre lies at (50, 20). The
// sliced mesh carries its own positions, so nothing is done for it.
void Scale9Sprite::adjustNoneScale9ImagePosition() {
    if (_scale9Enabled || !_scale9Image) return;
    _scale9Image->setAnchorPoint(_nonSliceSpriteAnchor);
    _scale9Image->setPosition(_contentSize.width * _scale9Image->getAnchorPoint().x,
                              _contentSize.height * _scale9Image->getAnchorPoint().y);
}

void Scale9Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    if (_scale9Enabled || !_scale9Image) return;
    _nonSliceSpriteAnchor = anchorPoint;
    _scale9Image->setAnchorPoint(anchorPoint);
    adjustNoneScale9ImagePosition();
}

// The flip lives in the sign of Node's scale, which getScaleX and setScaleX hide. The scale is
// read under the old flag: from 2, turning the flip on stores -2 in Node while getScaleX still
// answers 2. Read after the flag changed, it would be -2, and the second negation would undo the
// flip.
void Scale9Sprite::setFlippedX(bool flippedX) {
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Scale9Sprite::setFlippedY(bool flippedY) {
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Scale9Sprite::setScaleX(float scaleX) { Node::setScaleX(_flippedX ? -scaleX : scaleX); }
float Scale9Sprite::getScaleX() const { return _flippedX ? -_scaleX : _scaleX; }
void Scale9Sprite::setScaleY(float scaleY) { Node::setScaleY(_flippedY ? -scaleY : scaleY); }
float Scale9Sprite::getScaleY() const { return _flippedY ? -_scaleY : _scaleY; }

// Goes through this class's x and y setters so that the sign of a flip survives.
void Scale9Sprite::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

void Scale9Sprite::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

float Scale9Sprite::getScale() const { return getScaleX(); }

// ---------------------------------------------------------------------------------------------
// Forwarding to the image

void Scale9Sprite::setGlobalZOrder(float globalZOrder) {
    Node::setGlobalZOrder(globalZOrder);
    if (_scale9Image) _scale9Image->setGlobalZOrder(globalZOrder);
}

void Scale9Sprite::setGLProgram(GLProgram* glprogram) {
    Node::setGLProgram(glprogram);
    if (_scale9Image) _scale9Image->setGLProgram(glprogram);
}

void Scale9Sprite::setGLProgramState(GLProgramState* glProgramState) {
    Node::setGLProgramState(glProgramState);
    if (_scale9Image) _scale9Image->setGLProgramState(glProgramState);
}

void Scale9Sprite::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (_scale9Image) _scale9Image->setCameraMask(mask, applyChildren);
}

// Channels multiply as fractions of 255: a value of 200 under a parent's 128 shows as 100. The
// image gets the result before the cascade test because it is this node's own picture and not one
// of its children.
void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255);
    updateColor();
    if (_scale9Image) _scale9Image->updateDisplayedColor(_displayedColor);
    if (!_cascadeColorEnabled) return;
    for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    updateColor();
    if (_scale9Image) _scale9Image->updateDisplayedOpacity(_displayedOpacity);
    if (!_cascadeOpacityEnabled) return;
    for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
}

// White is the neutral parent colour, as multiplying by 255 / 255 changes nothing, so the children
// and the image fall back to their own colours.
void Scale9Sprite::disableCascadeColor() {
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
    if (_scale9Image) _scale9Image->updateDisplayedColor(Color3B::WHITE);
}

void Scale9Sprite::disableCascadeOpacity() {
    // The node shows its own opacity again, and 255 as the parent value does the same for its
    // children.
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) child->updateDisplayedOpacity(255);
}

// ---------------------------------------------------------------------------------------------
// Visiting and drawing

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // The flag is cleared after the build, not before: for SIMPLE, createSlicedSprites sets the
    // insets, which marks the mesh dirty again, and a flag cleared earlier would cause a rebuild
    // on every visit.
    if (_scale9Enabled && _sliceSpriteDirty) {
        createSlicedSprites();
        _sliceSpriteDirty = false;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    // The first loop stops at the first child with a z of 0 or more, which works just on a sorted
    // list. The last loop goes on from the same i, so no child is visited twice.
    sortAllChildren();

    const bool plainImage = !_scale9Enabled && _scale9Image;
    ssize_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    // The plain image takes its place by its own z: before the node's draw if negative, otherwise
    // after it but still beneath the children with a z of 0 or more.
    if (plainImage && _scale9Image->getLocalZOrder() < 0) _scale9Image->visit(renderer, _modelViewTransform, flags);
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    if (plainImage && _scale9Image->getLocalZOrder() >= 0) _scale9Image->visit(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);

    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // In plain mode there is no mesh to submit, as visit has the image draw itself.
    if (!_scale9Image || !_scale9Enabled || !_scale9Image->getTexture()) return;
    const Camera* visiting = Camera::getVisitingCamera();
    // While the default camera and the node both stay still, the last visibility answer holds and
    // the test is skipped.
    if (visiting != Camera::getDefaultCamera() || (flags & FLAGS_TRANSFORM_DIRTY) ||
        (visiting && visiting->isViewProjectionUpdated())) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) return;
    // The command is a member because the renderer keeps a pointer to it until the queue is
    // rendered. Global order, shader and blend function are read from the image, which is why the
    // setters of this class forward them.
    _trianglesCommand.init(_scale9Image->getGlobalZOrder(), _scale9Image->getTexture()->getName(),
                           _scale9Image->getGLProgramState(), _scale9Image->getBlendFunc(),
                           _scale9Image->getPolygonInfo().triangles, transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

// ---------------------------------------------------------------------------------------------
// The grid

void Scale9Sprite::createSlicedSprites() {
    if (!_scale9Enabled || !_scale9Image || !_scale9Image->getTexture()) return;
    // Zero borders are written into the stored insets themselves, so the earlier insets are gone
    // if the type changes again.
    if (_renderingType == RenderingType::SIMPLE) {
        // The whole image becomes the centre cell.
        setInsetTop(0);
        setInsetBottom(0);
        setInsetLeft(0);
        setInsetRight(0);
    }
    // From here on the sizes are in pixels, the unit of the atlas: at a content scale factor of 2
    // an inset of 10 points becomes 20.
    const float scale = Director::getInstance()->getContentScaleFactor();
    Rect insets(_capInsetsInternal.origin.x * scale, _capInsetsInternal.origin.y * scale,
                _capInsetsInternal.size.width * scale, _capInsetsInternal.size.height * scale);
    const Size textureSize(_spriteRect.size.width * scale, _spriteRect.size.height * scale);
    Size original(_originalSize.width * scale, _originalSize.height * scale);
    const Vec2 offset(_offset.x * scale, _offset.y * scale);

    // The offset runs from the centre of the untrimmed picture to the centre of the trimmed one.
    // For a picture of 100 by 100 trimmed to 80 by 60 with the offset (5, -10), left is 5 + 10 =
    // 15, right 5, bottom -10 + 20 = 10 and top 30.
    Trims trims;
    trims.left = offset.x + (original.width - textureSize.width) / 2;
    trims.right = original.width - textureSize.width - trims.left;
    trims.bottom = offset.y + (original.height - textureSize.height) / 2;
    trims.top = original.height - textureSize.height - trims.bottom;

    // The border comes off after the trims are known; taken off earlier, it would give an
    // untrimmed picture trims of -1.
    if (_isPatch9) original = Size(original.width - 2, original.height - 2);
    // Insets left at zero cut the picture into thirds: 90 by 60 gives the centre (30, 20, 30, 20).
    if (isZero(insets)) {
        insets = Rect(original.width / 3, original.height / 3, original.width / 3, original.height / 3);
    }
    // A centre wider or taller than the image would leave part of the size uncovered; it shrinks as the
    // image view's and the button's do.
    insets = Helper::restrictCapInsetRect(insets, original);

    const std::vector<Vec2> uv = calculateUV(_scale9Image->getTexture(), insets, original, trims);
    const std::vector<Vec2> vertices = calculateVertices(insets, original, trims);
    calculateTriangles(uv, vertices);
}

// Returns the cut lines in texture coordinates, each point pairing the x of one column line with
// the y of one row line; calculateTriangles crosses them into a mesh. Rows count from the bottom
// of the picture while atlas y grows downwards, so an upright frame starts at y + h. With x = 100,
// w = 60 and side borders of 20 in an atlas 512 wide, the columns lie at 100, 120, 140 and 160
// over 512.
std::vector<Vec2> Scale9Sprite::calculateUV(Texture2D* texture, const Rect& insets, const Size& original,
                                            const Trims& trims) {
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());
    const float scale = Director::getInstance()->getContentScaleFactor();

    float leftWidth, centerWidth, rightWidth, topHeight, centerHeight, bottomHeight;
    // A rotated frame lies a quarter turn clockwise in the atlas: the picture's bottom border is
    // on the left, its left border on top, and width and height trade places. Insets and trims are
    // measured on the upright picture, hence the exchanged terms.
    if (_spriteFrameRotated) {
        leftWidth = original.height - insets.size.height - insets.origin.y - trims.bottom;
        centerWidth = insets.size.height;
        rightWidth = insets.origin.y - trims.top;
        topHeight = insets.origin.x - trims.left;
        centerHeight = insets.size.width;
        bottomHeight = original.width - (insets.origin.x + insets.size.width) - trims.right;
    } else {
        leftWidth = insets.origin.x - trims.left;
        centerWidth = insets.size.width;
        rightWidth = original.width - (insets.origin.x + insets.size.width) - trims.right;
        topHeight = insets.origin.y - trims.top;
        centerHeight = insets.size.height;
        bottomHeight = original.height - (insets.origin.y + insets.size.height) - trims.bottom;
    }
    // A border the trim cut away entirely shrinks the centre instead.
    if (leftWidth < 0) {
        centerWidth += leftWidth;
        leftWidth = 0;
    }
    // The right and bottom sizes need no reset to 0, because the outermost cut lines come from the
    // rect's edges. A right border of 10 with 15 trimmed away has the size -5, which takes a
    // centre of 40 down to 35.
    if (rightWidth < 0) centerWidth += rightWidth;
    if (topHeight < 0) {
        centerHeight += topHeight;
        topHeight = 0;
    }
    if (bottomHeight < 0) centerHeight += bottomHeight;

    Rect rect(_spriteRect.origin.x * scale, _spriteRect.origin.y * scale, _spriteRect.size.width * scale,
              _spriteRect.size.height * scale);
    if (_isPatch9) {
        rect = Rect(rect.origin.x + 1.3f, rect.origin.y + 1.3f, rect.size.width - 2, rect.size.height - 2);
    }
    const float x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;

    std::vector<Vec2> uv;
    if (_spriteFrameRotated) {
        uv = {Vec2(x / atlasWidth, y / atlasHeight),
              Vec2((leftWidth + x) / atlasWidth, (topHeight + y) / atlasHeight),
              Vec2((leftWidth + centerWidth + x) / atlasWidth, (topHeight + centerHeight + y) / atlasHeight),
              Vec2((x + h) / atlasWidth, (y + w) / atlasHeight)};
    } else {
        uv = {Vec2(x / atlasWidth, (y + h) / atlasHeight),
              Vec2((leftWidth + x) / atlasWidth, (topHeight + centerHeight + y) / atlasHeight),
              Vec2((leftWidth + centerWidth + x) / atlasWidth, (topHeight + y) / atlasHeight),
              Vec2((x + w) / atlasWidth, y / atlasHeight)};
    }
    // One quad needs just the two outer corners, and the number of points has to match what
    // calculateVertices returns.
    if (_renderingType == RenderingType::SIMPLE) uv = {uv.front(), uv.back()};
    return uv;
}

// Returns the matching cut lines in the node's space, in points and from the lower left up, in the
// same order as calculateUV. Borders keep their size and the centre takes the rest of
// _preferredSize.
std::vector<Vec2> Scale9Sprite::calculateVertices(const Rect& insets, const Size& original, const Trims& trims) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Size& preferred = _preferredSize;
    const float offLeft = trims.left / scale, offTop = trims.top / scale;
    const float offRight = trims.right / scale, offBottom = trims.bottom / scale;

    if (_renderingType == RenderingType::SIMPLE) {
        // The trims stretch with the picture: 100 wide drawn at 200 gives sx = 2, so trims of 15
        // on the left and 5 on the right put the quad between 30 and 190.
        const float sx = preferred.width / (original.width / scale);
        const float sy = preferred.height / (original.height / scale);
        return {Vec2(offLeft * sx, offBottom * sy),
                Vec2(preferred.width - offRight * sx, preferred.height - offTop * sy)};
    }

    const float left = insets.origin.x / scale;
    const float right = (original.width - insets.origin.x - insets.size.width) / scale;
    const float top = insets.origin.y / scale;
    const float bottom = (original.height - insets.origin.y - insets.size.height) / scale;
    // For an image 100 wide with side borders of 20, drawn at 220, the centre takes 180 and hScale
    // is 180 / 60 = 3.
    float stretchWidth = preferred.width - left - right;
    const float stretchHeight = preferred.height - top - bottom;
    const float hScale = stretchWidth / (insets.size.width / scale);
    const float vScale = stretchHeight / (insets.size.height / scale);

    float x0 = offLeft, y0 = offBottom;
    float leftPart = left - offLeft, rightPart = right - offRight;
    float topPart = top - offTop, bottomPart = bottom - offBottom;
    // A trim deeper than its border eats into the stretched centre.
    if (leftPart < 0) {
        // With hScale 3, a left border of 20 and a left trim of 30, leftPart is -10: ten units of
        // the centre are missing, which is 30 after stretching. x0 becomes 30 + 2 * 10 = 50 and
        // the centre shrinks from 180 to 150, so it still ends at 200.
        x0 = offLeft - (hScale - 1) * leftPart;
        stretchWidth += leftPart * hScale;
        leftPart = 0;
    }
    float centerWidth = stretchWidth;
    if (rightPart < 0) {
        centerWidth += rightPart * hScale;
        rightPart = 0;
    }
    float centerHeight = stretchHeight;
    if (topPart < 0) {
        centerHeight += topPart * vScale;
        topPart = 0;
    }
    // Heights are measured from the bottom, so a deep bottom trim moves y0 as a deep left trim
    // moves x0, while a deep top trim just shortens the centre.
    if (bottomPart < 0) {
        y0 = offBottom - (vScale - 1) * bottomPart;
        centerHeight += bottomPart * vScale;
        bottomPart = 0;
    }

    float x1, x2, x3, y1, y2, y3;
    if (centerWidth >= 0) {
        x1 = x0 + leftPart;
        x2 = x1 + centerWidth;
        x3 = x2 + rightPart;
    } else {
        // Smaller than its borders: the borders share the width in proportion, the centre vanishes.
        const float k = preferred.width / (leftPart + rightPart);
        // Borders of 20 and 20 in a width of 30 give k = 0.75, so both inner lines meet at 15 and
        // the right edge falls at 30.
        x1 = x2 = x0 + leftPart * k;
        x3 = x1 + rightPart * k;
    }
    if (centerHeight >= 0) {
        y1 = y0 + bottomPart;
        y2 = y1 + centerHeight;
        y3 = y2 + topPart;
    } else {
        const float k = preferred.height / (topPart + bottomPart);
        y1 = y2 = y0 + bottomPart * k;
        y3 = y1 + topPart * k;
    }
    return {Vec2(x0, y0), Vec2(x1, y1), Vec2(x2, y2), Vec2(x3, y3)};
}

// Crosses the cut lines into n * n vertices, 16 for the sliced mesh and 4 for SIMPLE. Vertex i * n
// + j lies in row i from the bottom and column j from the left.
void Scale9Sprite::calculateTriangles(const std::vector<Vec2>& uv, const std::vector<Vec2>& vertices) {
    const size_t n = vertices.size();
    // The sliced indices are appended below, so those of an earlier build have to go first.
    cleanupSlicedSprites();
    _sliceVertices.resize(n * n);

    Color4B color(_scale9Image->getDisplayedColor(), _scale9Image->getDisplayedOpacity());
    // Premultiplied blending expects colours already scaled by alpha: red 200 at alpha 128 becomes
    // 100.
    if (_scale9Image->isOpacityModifyRGB()) {
        color.r = static_cast<uint8_t>(color.r * color.a / 255);
        color.g = static_cast<uint8_t>(color.g * color.a / 255);
        color.b = static_cast<uint8_t>(color.b * color.a / 255);
    }
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            V3F_C4B_T2F& vertex = _sliceVertices[i * n + j];
            vertex.vertices = Vec3(vertices[j].x, vertices[i].y, 0);
            vertex.colors = color;
            // In a rotated frame atlas x follows the picture's rows and atlas y its columns, so i
            // and j change roles.
            vertex.texCoords = _spriteFrameRotated ? Tex2F(uv[i].x, uv[j].y) : Tex2F(uv[j].x, uv[i].y);
        }
    }
    if (n == 2) {
        _sliceIndices = {0, 1, 2, 3, 2, 1};
    } else {
        // The two triangles of the lower left cell, whose corners are 0 and 1 below and 4 and 5
        // above. Adding row * 4 + column moves them to another cell: row 1, column 2 adds 6 and
        // gives 10, 6, 11, 7, 11, 6. Nine cells make 54 indices.
        static const unsigned short kCell[6] = {4, 0, 5, 1, 5, 0};
        for (unsigned short row = 0; row < 3; ++row) {
            for (unsigned short column = 0; column < 3; ++column) {
                for (unsigned short corner : kCell) _sliceIndices.push_back(corner + row * 4 + column);
            }
        }
    }
    TrianglesCommand::Triangles triangles;
    triangles.verts = _sliceVertices.data();
    triangles.indices = _sliceIndices.data();
    triangles.vertCount = static_cast<int>(_sliceVertices.size());
    triangles.indexCount = static_cast<int>(_sliceIndices.size());
    PolygonInfo polygon;
    polygon.setTriangles(triangles);
    // The image takes its own copy of the arrays.
    _scale9Image->setPolygonInfo(polygon);
}

}  // namespace ui

NS_CC_END
