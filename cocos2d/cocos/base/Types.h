#pragma once

#include <cstdint>
#include <string>

#include "math/Vec2.h"
#include "math/Vec3.h"

NS_CC_BEGIN

struct Color4B;
struct Color4F;

// Colours. Float channels run from 0 to 1; a float becomes a byte as value x 255 truncated toward zero
// (out-of-range values saturate at 0 and 255), a byte becomes a float as value / 255.
struct Color3B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    explicit Color3B(const Color4B& c);
    explicit Color3B(const Color4F& c);

    bool operator==(const Color3B& c) const { return r == c.r && g == c.g && b == c.b; }
    bool operator!=(const Color3B& c) const { return !(*this == c); }

    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B BLUE;
    static const Color3B GREEN;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

struct Color4B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    constexpr Color4B(const Color3B& c, uint8_t alpha) : r(c.r), g(c.g), b(c.b), a(alpha) {}
    explicit Color4B(const Color4F& c);

    bool operator==(const Color4B& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const Color4B& c) const { return !(*this == c); }
    // True when each byte equals the matching float channel converted to a byte.
    bool operator==(const Color4F& c) const;
    bool operator!=(const Color4F& c) const { return !(*this == c); }

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B BLUE;
    static const Color4B GREEN;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

struct Color4F {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    // The alpha is taken as given, not divided by 255.
    Color4F(const Color3B& c, float alpha);
    explicit Color4F(const Color4B& c);

    bool operator==(const Color4F& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const Color4F& c) const { return !(*this == c); }
    // True when each float equals the matching byte / 255 exactly.
    bool operator==(const Color4B& c) const;
    bool operator!=(const Color4B& c) const { return !(*this == c); }

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F BLUE;
    static const Color4F GREEN;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

// Texture coordinates.
struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;

    constexpr Tex2F() = default;
    constexpr Tex2F(float uu, float vv) : u(uu), v(vv) {}
};

// The one vertex of all 2D drawing, uploaded as is: 24 bytes, tightly packed.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V3F_C4B_T2F) == 24, "the renderer uploads vertices with a 24-byte stride");

// A textured quad. The corner order is fixed: the shared index list 0, 1, 2, 3, 2, 1 and every producer of
// quads rely on it.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "quads are uploaded as four consecutive vertices");

// Source and destination factors of the GL blend equation.
struct BlendFunc {
    uint32_t src;
    uint32_t dst;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static const BlendFunc DISABLE;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};

// Older names, separate copies filled from the constants above while the engine initialises.
extern const Color3B ccWHITE;
extern const Color3B ccBLACK;
extern const Color3B ccGRAY;
extern const char* const kCCAttributeNamePosition;
extern const char* const kCCAttributeNameTexCoord;
extern const char* const kCCShader_PositionTexture;
extern const char* const kCCShader_PositionTexture_uColor;
extern const char* const kCCShader_Position_uColor;

extern const std::string STD_STRING_EMPTY;

NS_CC_END
