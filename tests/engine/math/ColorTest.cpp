/*
 * Checks the colour, vertex and blend types: when the engine's constants are filled, how the three
 * colour types convert and compare, and how vertices lie in memory. Copies taken during static
 * initialisation are compared later with the values main sees. Conversions and named colours run
 * from tables, one test per row. The byte types hold 0 to 255 and the float type holds 0 to 1, so
 * most checks concern the rounding between them.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstddef>
#include <string>

#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Size.h"

using namespace cocos2d;

namespace {

// Copied while this test program initialises, which happens before the engine's own initialisation:
// the named colours and their aliases still hold zeros then, while compile-time constants are ready.
const Color3B s_earlyWhite = ccWHITE;
const Color3B s_earlyGray = Color3B::GRAY;
const Color4F s_earlyRed = Color4F::RED;
// Zero is both the unfilled and the final value, so this copy reads the same whenever it is taken.
const Size s_earlyZero = Size::ZERO;
// The last diagonal element, which would be 0 here if the identity matrix were filled at run time.
const float s_earlyIdentity15 = Mat4::IDENTITY.m[15];

}  // namespace

TEST(ColorStaticData, EngineColoursAreFilledAfterTheProgramsOwnStaticData) {
    // A static object that copies a named colour this early gets zeros, not white. Code that needs
    // the real value has to read it after start-up.
    EXPECT_EQ(s_earlyWhite, Color3B(0, 0, 0));
    EXPECT_EQ(s_earlyGray, Color3B(0, 0, 0));
    EXPECT_EQ(s_earlyRed, Color4F(0, 0, 0, 0));
    EXPECT_EQ(s_earlyZero, Size(0, 0));
    EXPECT_EQ(s_earlyIdentity15, 1.0f);
    // By the time main runs everything is filled.
    EXPECT_EQ(ccWHITE, Color3B(255, 255, 255));
    EXPECT_EQ(ccBLACK, Color3B::BLACK);
    EXPECT_EQ(ccGRAY, Color3B(166, 166, 166));
    EXPECT_STREQ(kCCAttributeNamePosition, "a_position");
    EXPECT_STREQ(kCCAttributeNameTexCoord, "a_texCoord");
    EXPECT_STREQ(kCCShader_PositionTexture, "ShaderPositionTexture");
    EXPECT_STREQ(kCCShader_PositionTexture_uColor, "ShaderPositionTexture_uColor");
    EXPECT_STREQ(kCCShader_Position_uColor, "ShaderPosition_uColor");
    EXPECT_TRUE(STD_STRING_EMPTY.empty());
}

namespace {

// One colour in all three types, with the expected bytes and floats given separately because one
// does not always yield the other. For Gray, 0.65 * 255 = 165.75 truncates to 165, while the byte
// constant is 166.
struct NamedColour {
    std::string name;
    Color3B c3;
    Color4B c4;
    Color4F f;
    Color3B expected;
    Color4F expectedF;
};

class ColourConstants : public testing::TestWithParam<NamedColour> {};

}  // namespace

TEST_P(ColourConstants, AllThreeTypesAgree) {
    const NamedColour& c = GetParam();
    EXPECT_EQ(c.c3, c.expected);
    // The byte form with alpha must be opaque, so 255 is appended to the three expected bytes.
    EXPECT_EQ(c.c4, Color4B(c.expected, 255));
    EXPECT_EQ(c.f, c.expectedF);
}

// Built inside the generator, after static initialisation, so the constants are filled.
INSTANTIATE_TEST_SUITE_P(
    Named, ColourConstants,
    testing::Values(
        NamedColour{"White", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, {255, 255, 255}, {1, 1, 1, 1}},
        NamedColour{"Yellow", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, {255, 255, 0}, {1, 1, 0, 1}},
        NamedColour{"Green", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, {0, 255, 0}, {0, 1, 0, 1}},
        NamedColour{"Blue", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, {0, 0, 255}, {0, 0, 1, 1}},
        NamedColour{"Red", Color3B::RED, Color4B::RED, Color4F::RED, {255, 0, 0}, {1, 0, 0, 1}},
        NamedColour{
            "Magenta", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, {255, 0, 255}, {1, 0, 1, 1}},
        NamedColour{"Black", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, {0, 0, 0}, {0, 0, 0, 1}},
        NamedColour{
            "Orange", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, {255, 127, 0}, {1, 0.5f, 0, 1}},
        NamedColour{
            "Gray", Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, {166, 166, 166}, {0.65f, 0.65f, 0.65f, 1}}),
    [](const testing::TestParamInfo<NamedColour>& info) { return info.param.name; });

namespace {

struct FloatToByteCase {
    std::string name;
    float in;
    uint8_t out;
};

class FloatToByte : public testing::TestWithParam<FloatToByteCase> {};

const FloatToByteCase kFloatToByteCases[] = {
    {"Zero", 0.0f, 0},
    {"One", 1.0f, 255},
    {"HalfTruncates", 0.5f, 127},
    {"JustBelowOneStep", 0.0039f, 0},
    {"Fifth", 0.2f, 51},
    // Out of range: saturated rather than wrapped, so a colour written in bytes as floats stays opaque.
    {"Above", 255.0f, 255},
    {"Negative", -0.5f, 0},
};

}  // namespace

TEST_P(FloatToByte, TruncatesTowardZero) {
    const FloatToByteCase& c = GetParam();
    // The same value goes into all four channels, so each row also covers alpha.
    const Color4F f(c.in, c.in, c.in, c.in);
    EXPECT_EQ(Color3B(f), Color3B(c.out, c.out, c.out));
    EXPECT_EQ(Color4B(f), Color4B(c.out, c.out, c.out, c.out));
    // With the byte colour on the left, the float colour is converted first, so even 255.0f equals
    // the byte 255.
    EXPECT_TRUE(Color4B(c.out, c.out, c.out, c.out) == f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatToByte, testing::ValuesIn(kFloatToByteCases),
                         [](const testing::TestParamInfo<FloatToByteCase>& info) { return info.param.name; });

TEST(Color, ConversionExamples) {
    EXPECT_EQ(Color3B(Color4F(0.5f, 1, 0, 1)), Color3B(127, 255, 0));
    // Bytes are divided by 255, so 51 becomes 0.2, while the separate alpha is already a float and
    // is taken as it is.
    const Color4F f(Color3B(255, 0, 51), 0.5f);
    EXPECT_EQ(f, Color4F(1, 0, 0.2f, 0.5f));
    EXPECT_EQ(Color4B(Color3B(1, 2, 3), 4), Color4B(1, 2, 3, 4));
    // Going to the type without alpha drops the fourth byte; the other three do not change.
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    EXPECT_EQ(Color4F(Color4B(255, 0, 51, 255)), Color4F(1, 0, 0.2f, 1));
}

TEST(Color, MixedEqualityIsNotSymmetric) {
    // 0.5 truncates to the byte 127, but 127 / 255 is not 0.5.
    const Color4F half(0.5f, 0.5f, 0.5f, 0.5f);
    const Color4B b(127, 127, 127, 127);
    // The left operand sets the type of the comparison. Here 0.5 becomes the byte 127 and matches;
    // with the float colour on the left, 127 becomes about 0.498 and does not.
    EXPECT_TRUE(b == half);
    EXPECT_FALSE(b != half);
    EXPECT_FALSE(half == b);
    EXPECT_TRUE(half != b);
    // This float colour was made from the same bytes by the same division, so the comparison holds
    // exactly.
    EXPECT_TRUE(Color4F(Color4B(10, 20, 30, 40)) == Color4B(10, 20, 30, 40));
    EXPECT_TRUE(Color4B(1, 2, 3, 4) != Color4B(1, 2, 3, 5));
}

TEST(Color, VertexLayoutIsWhatTheRendererUploads) {
    // Three floats take 12 bytes, the colour 4 and the texture coordinates 8, which makes 24
    // without padding. A new or moved member would shift the offsets below.
    EXPECT_EQ(sizeof(V3F_C4B_T2F), 24u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F, vertices), 0u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F, colors), 12u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F, texCoords), 16u);
    // The four vertices follow each other 24 bytes apart, in the order tl, bl, tr, br.
    EXPECT_EQ(offsetof(V3F_C4B_T2F_Quad, tl), 0u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F_Quad, bl), 24u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F_Quad, tr), 48u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F_Quad, br), 72u);
    // Empty braces zero the whole quad, so its vertices start out transparent and not white.
    const V3F_C4B_T2F_Quad q{};
    EXPECT_EQ(q.br.colors, Color4B(0, 0, 0, 0));
}

TEST(Color, BlendFuncPresets) {
    // The pair holds the source factor and then the destination factor; GL_ONE with GL_ZERO simply
    // overwrites. The parentheses keep the macro from splitting the braces at the comma.
    EXPECT_EQ(BlendFunc::DISABLE, (BlendFunc{GL_ONE, GL_ZERO}));
    EXPECT_EQ(BlendFunc::ALPHA_PREMULTIPLIED, (BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(BlendFunc::ADDITIVE, (BlendFunc{GL_SRC_ALPHA, GL_ONE}));
}
