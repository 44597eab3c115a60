/*
 * Turns the flat colour layer into a linear gradient by giving each of the four corners its own
 * mix of start and end colour, which OpenGL blends across the rectangle. Each setter stores its
 * value and calls updateColor, which recomputes all four corners; drawing is inherited unchanged.
 */
#include "2d/LayerGradient.h"

#include <cmath>
#include <cstdio>
#include <new>

NS_CC_BEGIN

LayerGradient* LayerGradient::create() {
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

std::string LayerGradient::getDescription() const {
    char buffer[48];
    snprintf(buffer, sizeof(buffer), "<LayerGradient | Tag = %d>", _tag);
    return buffer;
}

bool LayerGradient::init() {
    initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0, -1));
    return true;
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& v) {
    // These fields are set before the base initialiser, because it calls updateColor, which reads
    // them.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = v;
    _compressedInterpolation = true;
    // The layer's own opacity starts at 255 and the start alpha lives in _startOpacity, so a later
    // opacity change fades both ends alike.
    LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
    return true;
}

void LayerGradient::setEndColor(const Color3B& color) {
    _endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity) {
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity) {
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& alongVector) {
    _alongVector = alongVector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compress) {
    _compressedInterpolation = compress;
    updateColor();
}

void LayerGradient::updateColor() {
    // Fills the corners with the plain layer colour first, which is what remains when the vector
    // has no length and the division below is impossible.
    LayerColor::updateColor();

    const float h = _alongVector.length();
    if (h == 0) return;

    const float c = std::sqrt(2.0f);
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    if (_compressedInterpolation) {
        // Scales u until |u.x| + |u.y| equals the square root of 2, which puts the extreme corners
        // at exactly 0 and 1. For (0,-1), u.y becomes -1.414: the top corners get 1 and the bottom
        // ones 0. Uncompressed they get about 0.85 and 0.15, so neither pure colour is reached.
        const float h2 = 1 / (std::fabs(u.x) + std::fabs(u.y));
        u = u * (h2 * c);
    }

    // The layer's opacity multiplies each end's own: with both at 51, the alpha is 0.2 * 0.2 =
    // 0.04.
    const float opacityFactor = _displayedOpacity / 255.0f;
    const Color4F S(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                    _startOpacity * opacityFactor / 255.0f);
    const Color4F E(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                    _endOpacity * opacityFactor / 255.0f);

    // Each corner's share of the start colour: 1 where the vector starts, 0 where it ends.
    const float d = 2.0f * c;
    // Same corner order as the vertices: bottom-left, bottom-right, top-left, top-right.
    const float shares[4] = {(c + u.x + u.y) / d, (c - u.x + u.y) / d, (c + u.x - u.y) / d,
                             (c - u.x - u.y) / d};
    for (int i = 0; i < 4; ++i) {
        const float f = shares[i];
        _squareColors[i] = Color4F(E.r + (S.r - E.r) * f, E.g + (S.g - E.g) * f, E.b + (S.b - E.b) * f,
                                   E.a + (S.a - E.a) * f);
    }
}

NS_CC_END
