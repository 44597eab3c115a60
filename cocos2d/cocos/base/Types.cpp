#include "base/Types.h"

#include <GLES2/gl2.h>

NS_CC_BEGIN

namespace {

// The named colours and the older aliases are filled by the engine's static initialisation, which runs
// after the game's own: game data copied from them while the game initialises holds zeros, and the game
// was written against that. Passing each value through this barrier keeps the compiler from folding the
// initialisers into constant data, which would change what those copies see.
template <typename T>
T atLoadTime(T value) {
    asm volatile("" : "+m"(value));
    return value;
}

Color3B loadColor(uint8_t r, uint8_t g, uint8_t b) {
    return Color3B(atLoadTime(r), atLoadTime(g), atLoadTime(b));
}

Color4F loadColor(float r, float g, float b, float a) {
    return Color4F(atLoadTime(r), atLoadTime(g), atLoadTime(b), atLoadTime(a));
}

// Truncates toward zero; values outside 0..255 (and NaN) would be undefined in a plain cast, so they
// saturate instead.
uint8_t toByte(float channel) {
    const float v = channel * 255.0f;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint8_t(v);
}

float toFloat(uint8_t channel) {
    return channel / 255.0f;
}

}  // namespace

const Color3B Color3B::WHITE = loadColor(255, 255, 255);
const Color3B Color3B::YELLOW = loadColor(255, 255, 0);
const Color3B Color3B::GREEN = loadColor(0, 255, 0);
const Color3B Color3B::BLUE = loadColor(0, 0, 255);
const Color3B Color3B::RED = loadColor(255, 0, 0);
const Color3B Color3B::MAGENTA = loadColor(255, 0, 255);
const Color3B Color3B::BLACK = loadColor(0, 0, 0);
const Color3B Color3B::ORANGE = loadColor(255, 127, 0);
const Color3B Color3B::GRAY = loadColor(166, 166, 166);

const Color4B Color4B::WHITE(loadColor(255, 255, 255), atLoadTime<uint8_t>(255));
const Color4B Color4B::YELLOW(loadColor(255, 255, 0), atLoadTime<uint8_t>(255));
const Color4B Color4B::GREEN(loadColor(0, 255, 0), atLoadTime<uint8_t>(255));
const Color4B Color4B::BLUE(loadColor(0, 0, 255), atLoadTime<uint8_t>(255));
const Color4B Color4B::RED(loadColor(255, 0, 0), atLoadTime<uint8_t>(255));
const Color4B Color4B::MAGENTA(loadColor(255, 0, 255), atLoadTime<uint8_t>(255));
const Color4B Color4B::BLACK(loadColor(0, 0, 0), atLoadTime<uint8_t>(255));
const Color4B Color4B::ORANGE(loadColor(255, 127, 0), atLoadTime<uint8_t>(255));
const Color4B Color4B::GRAY(loadColor(166, 166, 166), atLoadTime<uint8_t>(255));

const Color4F Color4F::WHITE = loadColor(1.0f, 1.0f, 1.0f, 1.0f);
const Color4F Color4F::YELLOW = loadColor(1.0f, 1.0f, 0.0f, 1.0f);
const Color4F Color4F::GREEN = loadColor(0.0f, 1.0f, 0.0f, 1.0f);
const Color4F Color4F::BLUE = loadColor(0.0f, 0.0f, 1.0f, 1.0f);
const Color4F Color4F::RED = loadColor(1.0f, 0.0f, 0.0f, 1.0f);
const Color4F Color4F::MAGENTA = loadColor(1.0f, 0.0f, 1.0f, 1.0f);
const Color4F Color4F::BLACK = loadColor(0.0f, 0.0f, 0.0f, 1.0f);
const Color4F Color4F::ORANGE = loadColor(1.0f, 0.5f, 0.0f, 1.0f);
const Color4F Color4F::GRAY = loadColor(0.65f, 0.65f, 0.65f, 1.0f);

const BlendFunc BlendFunc::DISABLE = {GL_ONE, GL_ZERO};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE = {GL_SRC_ALPHA, GL_ONE};

// Copied after the constants above, in this order, as part of the same initialisation.
const Color3B ccWHITE = Color3B::WHITE;
const Color3B ccBLACK = Color3B::BLACK;
const Color3B ccGRAY = Color3B::GRAY;
const char* const kCCAttributeNamePosition = atLoadTime("a_position");
const char* const kCCAttributeNameTexCoord = atLoadTime("a_texCoord");
const char* const kCCShader_PositionTexture = atLoadTime("ShaderPositionTexture");
const char* const kCCShader_PositionTexture_uColor = atLoadTime("ShaderPositionTexture_uColor");
const char* const kCCShader_Position_uColor = atLoadTime("ShaderPosition_uColor");

const std::string STD_STRING_EMPTY;

Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}

Color3B::Color3B(const Color4F& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)) {}

Color4B::Color4B(const Color4F& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}

bool Color4B::operator==(const Color4F& c) const {
    return r == toByte(c.r) && g == toByte(c.g) && b == toByte(c.b) && a == toByte(c.a);
}

Color4F::Color4F(const Color3B& c, float alpha)
    : r(toFloat(c.r)), g(toFloat(c.g)), b(toFloat(c.b)), a(alpha) {}

Color4F::Color4F(const Color4B& c) : r(toFloat(c.r)), g(toFloat(c.g)), b(toFloat(c.b)), a(toFloat(c.a)) {}

bool Color4F::operator==(const Color4B& c) const {
    return r == toFloat(c.r) && g == toFloat(c.g) && b == toFloat(c.b) && a == toFloat(c.a);
}

NS_CC_END
