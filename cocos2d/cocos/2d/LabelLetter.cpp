/*
 * Keeps one letter's quad in a texture atlas up to date while the letter itself draws nothing.
 * Both factories hide the underlying sprite, and visibility for the caller is a separate flag that
 * updateColor turns into the quad's alpha. updateTransform rebuilds the corners when the letter is
 * dirty; both methods change _quad and then write it to the atlas at _atlasIndex.
 */
#include "2d/LabelLetter.h"

#include <new>

#include "renderer/TextureAtlas.h"

NS_CC_BEGIN

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* letter = new (std::nothrow) LabelLetter();
    if (!letter) return nullptr;
    if (!letter->initWithTexture(texture, rect, rotated)) {
        delete letter;
        return nullptr;
    }
    // The node stays hidden: its quad is drawn through the label's atlas.
    letter->Sprite::setVisible(false);
    letter->autorelease();
    return letter;
}

LabelLetter* LabelLetter::create() {
    auto* letter = new (std::nothrow) LabelLetter();
    if (!letter) return nullptr;
    if (!letter->init()) {
        delete letter;
        return nullptr;
    }
    // The base method is named explicitly because the override would only clear _letterVisible and
    // leave the node itself visible.
    letter->Sprite::setVisible(false);
    letter->autorelease();
    return letter;
}

void LabelLetter::setVisible(bool visible) {
    _letterVisible = visible;
    updateColor();
}

void LabelLetter::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    CC_UNUSED_PARAM(renderer);
    CC_UNUSED_PARAM(transform);
    CC_UNUSED_PARAM(flags);
}

void LabelLetter::updateColor() {
    // Without an atlas there is no quad to write to.
    if (!_textureAtlas) return;
    Color4B color(_displayedColor, _letterVisible ? _displayedOpacity : 0);
    if (_opacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255.0f);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255.0f);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255.0f);
    }
    _quad.bl.colors = color;
    _quad.br.colors = color;
    _quad.tl.colors = color;
    _quad.tr.colors = color;
    _textureAtlas->updateQuad(&_quad, _atlasIndex);
}

void LabelLetter::updateTransform() {
    if (isDirty()) {
        _transformToBatch = getNodeToParentTransform();
        const float* m = _transformToBatch.m;
        float x1 = _offsetPosition.x;
        float y1 = _offsetPosition.y;
        float x2 = x1 + _rect.size.width;
        float y2 = y1 + _rect.size.height;
        // Swapping the corner positions mirrors the glyph, as the texture coordinates stay with
        // their corners.
        if (_flippedX) std::swap(x1, x2);
        if (_flippedY) std::swap(y1, y2);
        const float z = _positionZ;
        // Applies the column-major matrix, with the translation in m[12] and m[13]: a scale of 2
        // and a shift of 30 take px 10 to 50.
        auto corner = [m, z](float px, float py) {
            return Vec3(px * m[0] + py * m[4] + m[12], px * m[1] + py * m[5] + m[13], z);
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tl.vertices = corner(x1, y2);
        _quad.tr.vertices = corner(x2, y2);
        if (_textureAtlas) _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

NS_CC_END
