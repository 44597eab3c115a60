/*
 * Draws a whole tree of sprites with one render command by keeping their quads in a single texture
 * atlas. Adding a sprite appends it and its subtree to _descendants and to the atlas, and marks
 * the order dirty. On the next visit, sortAllChildren moves quads and _descendants entries
 * together until slot order matches drawing order; draw then refreshes the transforms and queues
 * the atlas. For sprites added through addChild, the atlas index is the position in _descendants
 * as well as the quad's slot, so code that moves one has to move the other.
 */
#include "2d/SpriteBatchNode.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

NS_CC_BEGIN

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity) {
    auto* batchNode = new (std::nothrow) SpriteBatchNode();
    if (!batchNode) return nullptr;
    if (!batchNode->initWithTexture(texture, capacity)) {
        delete batchNode;
        return nullptr;
    }
    // The caller receives an autoreleased node and must retain it or add it to a parent to keep
    // it.
    batchNode->autorelease();
    return batchNode;
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() {
    CC_SAFE_RELEASE(_textureAtlas);
}

// Fails on a null texture or when the atlas cannot be set up, leaving _textureAtlas null in the
// latter case. A capacity of zero or less becomes DEFAULT_CAPACITY.
bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity) {
    if (!texture) return false;
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                  : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    if (capacity <= 0) capacity = DEFAULT_CAPACITY;

    // Dropping an earlier atlas first lets the node be initialised again without leaking it.
    CC_SAFE_RELEASE_NULL(_textureAtlas);
    _textureAtlas = new (std::nothrow) TextureAtlas();
    if (!_textureAtlas || !_textureAtlas->initWithTexture(texture, capacity)) {
        CC_SAFE_RELEASE_NULL(_textureAtlas);
        return false;
    }
    updateBlendFunc();
    _children.reserve(capacity);
    _descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

bool SpriteBatchNode::init() {
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return false;
    texture->autorelease();
    return initWithTexture(texture, 0);
}

Texture2D* SpriteBatchNode::getTexture() const {
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

// Matches blending and opacity handling to the texture's alpha format. It runs on every texture
// change, so a blend function set by hand is overwritten by setTexture. With no texture the
// non-premultiplied branch applies.
void SpriteBatchNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

std::string SpriteBatchNode::getDescription() const {
    char buffer[64];
    snprintf(buffer, sizeof(buffer), "<SpriteBatchNode | tag = %d>", _tag);
    return buffer;
}

bool SpriteBatchNode::increaseAtlasCapacity() {
    // A third more each time, but never past what an atlas can hold: the last step lands on the limit
    // instead of jumping over it and being refused.
    const ssize_t capacity = _textureAtlas->getCapacity();
    // Integer arithmetic: a capacity of 29 gives 30 * 4 / 3 = 40. Adding one first lets tiny
    // atlases grow too: 0 becomes 1, and 1 becomes 2. At the limit quantity equals capacity, so
    // the check below fails.
    const ssize_t quantity = std::min((capacity + 1) * 4 / 3, TextureAtlas::MAX_CAPACITY);
    if (quantity > capacity && _textureAtlas->resizeCapacity(quantity)) return true;
    log("SpriteBatchNode: the atlas cannot grow past %ld quads", static_cast<long>(capacity));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Children and the atlas

bool SpriteBatchNode::isBatchable(Node* node) {
    // A null node also fails this cast, so addChild refuses it. The whole subtree is checked
    // because appendChild and updateAtlasIndex later use static_cast on every level.
    if (!dynamic_cast<Sprite*>(node)) return false;
    for (Node* child : node->getChildren()) {
        if (!isBatchable(child)) return false;
    }
    return true;
}

// Adds the sprite at the end of the atlas, then its descendants, parent before child. These slots
// are provisional: the dirty flag makes sortAllChildren put them into drawing order.
void SpriteBatchNode::appendChild(Sprite* sprite) {
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity()) increaseAtlasCapacity();

    _descendants.push_back(sprite);
    const auto index = static_cast<ssize_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);

    for (Node* child : sprite->getChildren()) appendChild(static_cast<Sprite*>(child));
}

// Takes out the sprite's quad and then, recursively, those of its descendants. The atlas index is
// read before the sprite is detached from the batch node.
void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    _textureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    sprite->setBatchNode(nullptr);

    const auto found = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (found != _descendants.end()) {
        // Removing a quad closes the gap, so later sprites move down one slot: with slot 2 of 0 to
        // 4 gone, 3 and 4 become 2 and 3. The recursion below relies on these corrected indices.
        for (auto later = found + 1; later != _descendants.end(); ++later) {
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        }
        _descendants.erase(found);
    }
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
    }
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index) {
    if (!sprite || index < 0) return;
    // Grows until the index fits and a slot is free, which can take several steps; gives up
    // without touching the sprite if growth fails.
    while (index >= _textureAtlas->getCapacity() ||
           _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        if (!increaseAtlasCapacity()) return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    if (!isBatchable(child)) {
        log("SpriteBatchNode: children must be sprites, and so must theirs");
        return;
    }
    auto* sprite = static_cast<Sprite*>(child);
    Node::addChild(child, zOrder, tag);
    appendChild(sprite);
}

void SpriteBatchNode::addChild(Node* child, int zOrder, const std::string& name) {
    if (!isBatchable(child)) {
        log("SpriteBatchNode: children must be sprites, and so must theirs");
        return;
    }
    auto* sprite = static_cast<Sprite*>(child);
    Node::addChild(child, zOrder, name);
    appendChild(sprite);
}

void SpriteBatchNode::reorderChild(Node* child, int zOrder) {
    if (!child || zOrder == child->getLocalZOrder()) return;
    Node::reorderChild(child, zOrder);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) return;
    // Must precede Node::removeChild, which may drop the last reference to the sprite.
    removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Goes through _descendants, not _children, so that nested sprites are detached too. It has to
    // happen while the pointers are still valid, before the base class releases the children.
    for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::sort(_children.begin(), _children.end(), nodeComparisonLess);
    if (!_children.empty()) {
        // Each subtree must be sorted before the walk below, since updateAtlasIndex takes a
        // sprite's first child to be its lowest.
        for (Node* child : _children) child->sortAllChildren();
        ssize_t index = 0;
        for (Node* child : _children) updateAtlasIndex(static_cast<Sprite*>(child), &index);
    }
    _reorderChildDirty = false;
}

// Walks the subtree in drawing order, giving each sprite the next slot and advancing the shared
// index. Take P in slot 0 with children A (z -1) in 1 and B (z 1) in 2: A moves to 0, which pushes
// P to 1; P is then already in place, and B stays at 2.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* index) {
    auto place = [this, sprite, index]() {
        const ssize_t old = sprite->getAtlasIndex();
        sprite->setAtlasIndex(*index);
        if (old != *index) swap(old, *index);
        ++*index;
    };
    const auto& children = sprite->getChildren();
    if (children.empty()) {
        place();
        return;
    }
    bool placed = false;
    // Children below zero draw before their parent, the others after it.
    if (children.at(0)->getLocalZOrder() >= 0) {
        place();
        placed = true;
    }
    for (Node* child : children) {
        if (!placed && child->getLocalZOrder() >= 0) {
            place();
            placed = true;
        }
        updateAtlasIndex(static_cast<Sprite*>(child), index);
    }
    if (!placed) place();
}

// Exchanges two slots in both the quad array and _descendants. Only the displaced sprite gets its
// index here, because place() has already set that of the moving one.
void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex) {
    const auto count = static_cast<ssize_t>(_descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count ||
        oldIndex >= _textureAtlas->getTotalQuads() || newIndex >= _textureAtlas->getTotalQuads()) {
        log("SpriteBatchNode: atlas slots %ld and %ld cannot be swapped", static_cast<long>(oldIndex),
            static_cast<long>(newIndex));
        return;
    }
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    _descendants[newIndex]->setAtlasIndex(oldIndex);
    std::swap(_descendants[oldIndex], _descendants[newIndex]);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // Sorting comes before drawing so that the quads are queued in their final order.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera()) return;
    // The children are not visited: their quads are already in the atlas and draw with this node.
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_textureAtlas->getTotalQuads() == 0) return;
    // Updates the quads before the command is queued. Sprite quads are in this node's space, so
    // the command carries the node's own transform.
    for (Node* child : _children) child->updateTransform();
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    renderer->addCommand(&_batchCommand);
}

NS_CC_END
