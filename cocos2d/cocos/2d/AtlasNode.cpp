/*
 * Builds the texture atlas, derives the cell grid from the texture size and queues one quad
 * command per draw. Whether the texture has premultiplied alpha decides both the blend function
 * and whether colours are multiplied by opacity; init and setTexture renew that choice. In the
 * multiplying mode an opacity change goes back through setColor, which keeps the colour as given
 * and passes the scaled one to Node.
 */
#include "2d/AtlasNode.h"

#include <algorithm>
#include <new>

#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

NS_CC_BEGIN

AtlasNode* AtlasNode::create(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender) {
    auto* node = new (std::nothrow) AtlasNode();
    if (!node) return nullptr;
    if (!node->initWithTexture(texture, tileWidth, tileHeight, itemsToRender)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

AtlasNode::~AtlasNode() {
    CC_SAFE_RELEASE(_textureAtlas);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender) {
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    CC_SAFE_RELEASE_NULL(_textureAtlas);
    _textureAtlas = new (std::nothrow) TextureAtlas();
    if (!_textureAtlas || !_textureAtlas->initWithTexture(texture, itemsToRender)) {
        CC_SAFE_RELEASE_NULL(_textureAtlas);
        return false;
    }
    // The atlas must be in place by now, since these updates read the texture through it.
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    _quadsToDraw = itemsToRender;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void AtlasNode::calculateMaxItems() {
    Texture2D* texture = getTexture();
    // With no texture, or a cell side of zero or less, both counts become zero and no division
    // takes place.
    if (!texture || _itemWidth <= 0 || _itemHeight <= 0) {
        _itemsPerRow = _itemsPerColumn = 0;
        return;
    }
    const Size size =
        _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // The casts drop partial cells: a 100 by 64 texture with 16 by 16 cells gives 6 per row and 4
    // per column.
    _itemsPerColumn = static_cast<int>(size.height / _itemHeight);
    _itemsPerRow = static_cast<int>(size.width / _itemWidth);
}

Texture2D* AtlasNode::getTexture() const {
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture) {
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

void AtlasNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    // A missing texture is treated like one without premultiplied alpha.
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

void AtlasNode::updateOpacityModifyRGB() {
    Texture2D* texture = getTexture();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

void AtlasNode::setColor(const Color3B& color) {
    _colorUnmodified = color;
    Color3B shown = color;
    if (_isOpacityModifyRGB) {
        // Red 200 at displayed opacity 128 gives 200 * 128 / 255 = 100. Dividing first would turn
        // any opacity below 255 into zero.
        shown.r = static_cast<uint8_t>(shown.r * _displayedOpacity / 255);
        shown.g = static_cast<uint8_t>(shown.g * _displayedOpacity / 255);
        shown.b = static_cast<uint8_t>(shown.b * _displayedOpacity / 255);
    }
    Node::setColor(shown);
}

const Color3B& AtlasNode::getColor() const {
    // In the multiplying mode Node holds the scaled colour, so the one the caller set is returned
    // instead.
    return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor();
}

void AtlasNode::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    // The base call comes first because setColor scales by the displayed opacity.
    if (_isOpacityModifyRGB) setColor(_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool value) {
    // Read before the flag changes, because getColor picks its source by that flag; setColor then
    // applies the same colour under the new mode.
    const Color3B color = getColor();
    _isOpacityModifyRGB = value;
    setColor(color);
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Texture2D* texture = getTexture();
    // The quads come straight from the atlas's array: never more than it holds.
    const ssize_t count = std::min(_quadsToDraw, _textureAtlas->getCapacity());
    _quadCommand.init(_globalZOrder, texture ? texture->getName() : 0, getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), count, transform, flags);
    renderer->addCommand(&_quadCommand);
}

NS_CC_END
