#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/TextureProtocol.h"
#include "base/Types.h"
#include "platform/PlatformMacros.h"
#include "renderer/BatchCommand.h"

NS_CC_BEGIN

class Sprite;
class Texture2D;
class TextureAtlas;

// Draws any number of sprites sharing one texture with one batch command: its descendants write their
// quads, already in this node's space, into its texture atlas in draw order, and the batch is drawn with
// this node's transform as a shader uniform. Its children must be sprites.
class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr ssize_t DEFAULT_CAPACITY = 29;

    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);

    // A capacity of 0 or less means the default.
    bool initWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    bool init() override;

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // Sprites in atlas order; a sprite's atlas index is its place here.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // True when the node and every node below it are sprites: the atlas holds sprite quads only.
    static bool isBatchable(Node* node);
    // Adds the sprite and its subtree (parent before children) to the atlas.
    void appendChild(Sprite* sprite);
    void removeSpriteFromAtlas(Sprite* sprite);
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }
    // For sprites that are not children (a label's letters): gives the sprite the quad slot at index.
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);

    std::string getDescription() const override;

    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

protected:
    SpriteBatchNode();
    ~SpriteBatchNode() override;

    void updateBlendFunc();
    // Gives every sprite of the subtree its slot in draw order, starting at index.
    void updateAtlasIndex(Sprite* sprite, ssize_t* index);
    void swap(ssize_t oldIndex, ssize_t newIndex);
    // Grows the atlas by a third plus one slot; false when it cannot grow.
    bool increaseAtlasCapacity();

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants;
};

NS_CC_END
