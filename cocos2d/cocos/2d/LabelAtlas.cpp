/*
 * Draws a string from a texture laid out as a grid of equal cells, giving each byte its own quad
 * in the node's texture atlas. initWithString sets up the atlas and the first character code, then
 * calls setString, which makes room, stores the text and has updateAtlasValues compute geometry
 * and texture coordinates. updateColor later rewrites only the colours of those quads. They share
 * _textureAtlas and _string, so the atlas has to exist before a string is set.
 */
#include "2d/LabelAtlas.h"

#include <new>

#include "base/Director.h"
#include "base/StringUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

NS_CC_BEGIN

LabelAtlas* LabelAtlas::create() {
    auto* label = new (std::nothrow) LabelAtlas();
    if (!label) return nullptr;
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                               int startCharMap) {
    auto* label = new (std::nothrow) LabelAtlas();
    if (!label) return nullptr;
    if (!label->initWithString(string, texture, itemWidth, itemHeight, startCharMap)) {
        // The label has not been autoreleased yet, so a failed init is undone with a plain delete.
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap) {
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(string.size()))) return false;
    // Must be set before setString, because updateAtlasValues already subtracts it from each byte.
    _mapStartChar = startCharMap;
    setString(string);
    return true;
}

void LabelAtlas::updateAtlasValues() {
    // A zero here would make the remainder and division in the loop undefined.
    if (_itemsPerRow == 0) return;
    Texture2D* texture = _textureAtlas->getTexture();
    const auto textureWide = static_cast<float>(texture->getPixelsWide());
    const auto textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    // Texture coordinates are fractions of the texture's pixel size, so the cell size is scaled to
    // pixels for them, while the vertices keep the unscaled size.
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;
    const auto width = static_cast<float>(_itemWidth);
    const auto height = static_cast<float>(_itemHeight);

    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    const Color4B color(_displayedColor, _displayedOpacity);
    for (size_t i = 0; i < _string.size() && static_cast<ssize_t>(i) < _textureAtlas->getCapacity(); ++i) {
        // Codes below the first cell wrap around to cells further down the map.
        const auto a = static_cast<unsigned char>(static_cast<unsigned char>(_string[i]) - _mapStartChar);
        // With _mapStartChar 32 and 16 items per row, 'A' (65) gives a = 33, so column 1 and row
        // 2. If cells are 16 pixels wide in a 256 pixel texture, left is 0.0625 and right 0.125. A
        // code of 10 would wrap to 234.
        const float column = static_cast<float>(a % _itemsPerRow);
        const float row = static_cast<float>(a / _itemsPerRow);
        const float left = column * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = row * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;
        const float x = static_cast<float>(i) * width;

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl.texCoords = Tex2F(left, top);
        quad.tr.texCoords = Tex2F(right, top);
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.br.texCoords = Tex2F(right, bottom);
        quad.bl.vertices = Vec3(x, 0, 0);
        quad.br.vertices = Vec3(x + width, 0, 0);
        quad.tl.vertices = Vec3(x, height, 0);
        quad.tr.vertices = Vec3(x + width, height, 0);
        quad.tl.colors = color;
        quad.tr.colors = color;
        quad.bl.colors = color;
        quad.br.colors = color;
    }
    if (_string.empty()) return;
    const auto length = static_cast<ssize_t>(_string.size());
    if (length > _textureAtlas->getTotalQuads()) {
        _textureAtlas->increaseTotalQuadsWith(length - _textureAtlas->getTotalQuads());
    }
}

void LabelAtlas::setString(const std::string& label) {
    const auto length = static_cast<ssize_t>(label.size());
    // Room is made first because updateAtlasValues stops at the atlas capacity. It also fetches
    // the quad pointer itself, so a buffer moved by the resize does no harm.
    if (length > _textureAtlas->getTotalQuads()) _textureAtlas->resizeCapacity(length);
    _string = label;
    updateAtlasValues();
    // The width counts bytes, so a two-byte UTF-8 character takes up two cells.
    setContentSize(Size(static_cast<float>(length * _itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = length;
}

void LabelAtlas::updateColor() {
    if (!_textureAtlas) return;
    Color4B color(_displayedColor, _displayedOpacity);
    // Premultiplied colours carry the opacity in their RGB as well: red 200 at opacity 128 becomes
    // 100.
    if (_isOpacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255.0f);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255.0f);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255.0f);
    }
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (size_t i = 0; i < _string.size() && static_cast<ssize_t>(i) < _textureAtlas->getTotalQuads(); ++i) {
        quads[i].bl.colors = color;
        quads[i].br.colors = color;
        quads[i].tl.colors = color;
        quads[i].tr.colors = color;
        _textureAtlas->updateQuad(&quads[i], static_cast<ssize_t>(i));
    }
}

std::string LabelAtlas::getDescription() const {
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", getTag(), _string.c_str());
}

NS_CC_END
