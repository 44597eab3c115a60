/*
 * Checks textures at three levels: converting pixel data in memory, creating and changing textures
 * on a live context, and looking up formats. The conversion tests run from a table and need no GL.
 * The fixture tests build a texture from raw bytes or from a RawImage, which skips decoding, and
 * then compare its properties with GL queries and counted calls. Textures are made with new and
 * given up with release() at the end of each test.
 */
#include "renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GLCallCounter.h"
#include "RendererFixture.h"
#include "base/Director.h"
#include "platform/Image.h"
#include "support/GeometryMatchers.h"

USING_NS_CC;

using PF = Texture2D::PixelFormat;
using Bytes = std::vector<unsigned char>;

namespace {

// An image with pixels set directly, as a decoder would leave them.
class RawImage : public Image {
public:
    RawImage(PF format, int width, int height, const Bytes& data, bool premultiplied = false) {
        _renderFormat = format;
        _width = width;
        _height = height;
        _dataLen = static_cast<ssize_t>(data.size());
        // The pixels are copied, since the caller's vector may be a temporary that is gone before
        // the image is used.
        _data = static_cast<unsigned char*>(malloc(data.size()));
        memcpy(_data, data.data(), data.size());
        _hasPremultipliedAlpha = premultiplied;
    }
};

// Lays out 16-bit pixels in the machine's own byte order, so on a little-endian host 0xCCCF
// becomes the bytes CF CC.
Bytes le16(std::initializer_list<uint16_t> values) {
    Bytes out;
    for (uint16_t v : values) {
        unsigned char b[2];
        memcpy(b, &v, 2);
        out.insert(out.end(), b, b + 2);
    }
    return out;
}

struct Conversion {
    const char* name;
    PF source;
    // May end in an incomplete pixel, which the conversion drops: four bytes of RGB888 give one
    // pixel.
    Bytes input;
    PF target;
    // Equals the target when the conversion exists. Otherwise it is the source format, and the
    // data is expected back unchanged.
    PF expectedFormat;
    // Narrow channels keep the high bits: 200 becomes 200 >> 3 = 25 in five bits, 200 >> 2 = 50 in
    // six and 200 >> 4 = 12 (0xC) in four. One-bit alpha is the top bit, so 0x80 gives 1 and 127
    // gives 0. Sources without alpha come out opaque.
    Bytes expected;
};

// Y = (299 R + 587 G + 114 B + 500) / 1000: for (10, 200, 30) that is 124.
const Conversion kConversions[] = {
    {"I8_RGBA8888", PF::I8, {200}, PF::RGBA8888, PF::RGBA8888, {200, 200, 200, 255}},
    {"I8_RGB888", PF::I8, {200}, PF::RGB888, PF::RGB888, {200, 200, 200}},
    {"I8_RGB565", PF::I8, {200}, PF::RGB565, PF::RGB565, le16({(25 << 11) | (50 << 5) | 25})},
    {"I8_AI88", PF::I8, {200}, PF::AI88, PF::AI88, {200, 255}},
    {"I8_RGBA4444", PF::I8, {200}, PF::RGBA4444, PF::RGBA4444, le16({0xCCCF})},
    {"I8_RGB5A1", PF::I8, {200}, PF::RGB5A1, PF::RGB5A1, le16({(25 << 11) | (25 << 6) | (25 << 1) | 1})},
    {"I8_A8_unsupported", PF::I8, {200}, PF::A8, PF::I8, {200}},
    {"AI88_RGBA8888", PF::AI88, {90, 130}, PF::RGBA8888, PF::RGBA8888, {90, 90, 90, 130}},
    {"AI88_RGB888", PF::AI88, {90, 130}, PF::RGB888, PF::RGB888, {90, 90, 90}},
    {"AI88_RGB565", PF::AI88, {200, 7}, PF::RGB565, PF::RGB565, le16({(25 << 11) | (50 << 5) | 25})},
    {"AI88_A8", PF::AI88, {90, 130}, PF::A8, PF::A8, {130}},
    {"AI88_I8", PF::AI88, {90, 130}, PF::I8, PF::I8, {90}},
    {"AI88_RGBA4444", PF::AI88, {0xA0, 0x70}, PF::RGBA4444, PF::RGBA4444, le16({0xAAA7})},
    {"AI88_RGB5A1",
     PF::AI88,
     {200, 0x80},
     PF::RGB5A1,
     PF::RGB5A1,
     le16({(25 << 11) | (25 << 6) | (25 << 1) | 1})},
    {"RGB888_RGBA8888", PF::RGB888, {10, 200, 30}, PF::RGBA8888, PF::RGBA8888, {10, 200, 30, 255}},
    {"RGB888_RGB565", PF::RGB888, {255, 128, 8}, PF::RGB565, PF::RGB565, le16({(31 << 11) | (32 << 5) | 1})},
    {"RGB888_A8", PF::RGB888, {10, 200, 30}, PF::A8, PF::A8, {124}},
    {"RGB888_I8", PF::RGB888, {10, 200, 30}, PF::I8, PF::I8, {124}},
    {"RGB888_AI88", PF::RGB888, {10, 200, 30}, PF::AI88, PF::AI88, {124, 255}},
    {"RGB888_RGBA4444", PF::RGB888, {255, 128, 0}, PF::RGBA4444, PF::RGBA4444, le16({0xF80F})},
    {"RGB888_RGB5A1_two_bytes_per_pixel",
     PF::RGB888,
     {255, 0, 8, 0, 255, 0},
     PF::RGB5A1,
     PF::RGB5A1,
     le16({(31 << 11) | (1 << 1) | 1, (31 << 6) | 1})},
    {"RGBA8888_RGB888", PF::RGBA8888, {1, 2, 3, 4}, PF::RGB888, PF::RGB888, {1, 2, 3}},
    {"RGBA8888_RGB565",
     PF::RGBA8888,
     {255, 128, 8, 0},
     PF::RGB565,
     PF::RGB565,
     le16({(31 << 11) | (32 << 5) | 1})},
    {"RGBA8888_A8", PF::RGBA8888, {1, 2, 3, 77}, PF::A8, PF::A8, {77}},
    {"RGBA8888_I8", PF::RGBA8888, {10, 200, 30, 77}, PF::I8, PF::I8, {124}},
    {"RGBA8888_AI88", PF::RGBA8888, {10, 200, 30, 77}, PF::AI88, PF::AI88, {124, 77}},
    {"RGBA8888_RGBA4444", PF::RGBA8888, {255, 128, 0, 255}, PF::RGBA4444, PF::RGBA4444, le16({0xF80F})},
    {"RGBA8888_RGB5A1",
     PF::RGBA8888,
     {255, 128, 0, 127},
     PF::RGB5A1,
     PF::RGB5A1,
     le16({(31 << 11) | (16 << 6) | 0})},
    {"RGBA8888_BGRA8888_unsupported", PF::RGBA8888, {1, 2, 3, 4}, PF::BGRA8888, PF::RGBA8888, {1, 2, 3, 4}},
    {"RGB565_source_kept", PF::RGB565, {1, 2}, PF::RGBA8888, PF::RGB565, {1, 2}},
    {"automatic_keeps_source", PF::RGBA8888, {1, 2, 3, 4}, PF::AUTO, PF::RGBA8888, {1, 2, 3, 4}},
    {"trailing_bytes_ignored", PF::RGB888, {10, 200, 30, 99}, PF::I8, PF::I8, {124}},
};

}  // namespace

class PixelConversionTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(PixelConversionTest, ConvertsPerTable) {
    const Conversion& c = GetParam();
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    const PF format = Texture2D::convertDataToFormat(c.input.data(), static_cast<ssize_t>(c.input.size()),
                                                     c.source, c.target, &out, &outLen);
    EXPECT_EQ(format, c.expectedFormat);
    EXPECT_EQ(Bytes(out, out + outLen), c.expected);
    // Without a conversion, the output pointer is the input itself, so comparing addresses tells
    // whether a new buffer was made.
    const bool converted = out != c.input.data();
    EXPECT_EQ(converted, c.expectedFormat != c.source);
    // A new buffer belongs to the caller. In the other case the bytes are owned by the table row
    // and must not be deleted.
    if (converted) delete[] out;
}

INSTANTIATE_TEST_SUITE_P(Table, PixelConversionTest, ::testing::ValuesIn(kConversions),
                         [](const ::testing::TestParamInfo<Conversion>& info) {
                             // Used as part of the test's name, which is why the table's names
                             // hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

class Texture2DTest : public RendererFixture {
protected:
    void TearDown() override {
        // The scale factor lives in the director and outlasts a test. Resetting it here also
        // covers a test that stopped at a failed assertion.
        Director::getInstance()->setContentScaleFactor(1.0f);
        RendererFixture::TearDown();
    }

    // Returns what the latest upload left set, so it has to be read before another texture is
    // uploaded.
    static GLint unpackAlignment() {
        GLint value = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
        return value;
    }
};

TEST_F(Texture2DTest, UnpackAlignmentFollowsRowLength) {
    auto* rgb = new Texture2D();
    const Bytes rgbPixels(3 * 3 * 2, 0x40);
    ASSERT_TRUE(rgb->initWithData(rgbPixels.data(), static_cast<ssize_t>(rgbPixels.size()), PF::RGB888, 3, 2,
                                  Size(3, 2)));
    EXPECT_EQ(unpackAlignment(), 1);  // 9 bytes per row

    auto* rgba = new Texture2D();
    const Bytes rgbaPixels(2 * 4 * 2, 0x40);
    ASSERT_TRUE(rgba->initWithData(rgbaPixels.data(), static_cast<ssize_t>(rgbaPixels.size()), PF::RGBA8888,
                                   2, 2, Size(2, 2)));
    // Two pixels of 4 bytes make rows of 8, which allows the widest alignment. An alignment of 8
    // on the 9-byte rows above would have GL skip to byte 16 for the second row.
    EXPECT_EQ(unpackAlignment(), 8);
    EXPECT_NE(rgba->getName(), 0u);
    EXPECT_EQ(rgba->getMaxS(), 1.0f);
    EXPECT_FALSE(rgba->hasMipmaps());
    rgb->release();
    rgba->release();
}

TEST_F(Texture2DTest, ImageConvertedToRequestedFormat) {
    // The last argument marks the colours as already multiplied by alpha, a flag that has to
    // survive the change of format.
    RawImage image(PF::RGBA8888, 1, 1, {255, 128, 0, 255}, true);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(&image, PF::RGBA4444));
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA4444);
    // Four channels of 4 bits, half of the source's 32.
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 16);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getPixelsWide(), 1);
    texture->release();
}

TEST_F(Texture2DTest, AutomaticFormatKeepsTheImagesOwn) {
    // Three pixels of 3 bytes each, 9 in all.
    RawImage image(PF::RGB888, 3, 1, Bytes(9, 7));
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(&image, PF::AUTO));
    EXPECT_EQ(texture->getPixelFormat(), PF::RGB888);
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 24);
    texture->release();
}

TEST_F(Texture2DTest, ImageAboveMaximumSizeIsRefusedWithoutTexture) {
    // One texel over the limit, so the check is tested at its edge. A8 keeps the buffer at one
    // byte per texel.
    const int tooWide = Configuration::getInstance()->getMaxTextureSize() + 1;
    RawImage image(PF::A8, tooWide, 1, Bytes(static_cast<size_t>(tooWide), 0));
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithImage(&image));
    // A name of 0 means that no GL texture was made before the image was turned down.
    EXPECT_EQ(texture->getName(), 0u);
    texture->release();
}

TEST_F(Texture2DTest, FailedUploadIsReportedAsFailure) {
    // No compressed format is supported by this GPU, so the upload of PVRTC data fails.
    ASSERT_FALSE(Configuration::getInstance()->supportsPVRTC());
    // 8 x 8 pixels at 4 bits each take 32 bytes, so the data has the right size and only the
    // format stands in the way.
    RawImage image(PF::PVRTC4A, 8, 8, Bytes(32, 0));
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithImage(&image));
    texture->release();
}

TEST_F(Texture2DTest, FormatsWithoutTableEntryAreNotUploaded) {
    const Bytes data(16, 0);
    auto* texture = new Texture2D();
    // Both calls fail before a texture is made: ETC has no entry in the format table, and AUTO is
    // a request to choose a format rather than a format itself.
    EXPECT_FALSE(texture->initWithData(data.data(), 16, PF::ETC, 4, 4, Size(4, 4)));
    EXPECT_FALSE(texture->initWithData(data.data(), 16, PF::AUTO, 4, 4, Size(4, 4)));
    MipmapInfo none;
    // Zero mipmap levels leave nothing to upload, even though RGBA8888 is a valid format.
    EXPECT_FALSE(texture->initWithMipmaps(&none, 0, PF::RGBA8888, 4, 4));
    EXPECT_EQ(texture->getName(), 0u);
    // None of the attempts above succeeded, so there is no texture to update.
    EXPECT_FALSE(texture->updateWithData(data.data(), 0, 0, 1, 1));
    texture->release();
}

TEST_F(Texture2DTest, FilterModeChangesOnlyWhenItDiffers) {
    auto* texture = new Texture2D();
    {
        GLCallCounter calls;
        texture->setAliasTexParameters();  // no name yet: only the mode is recorded
        EXPECT_EQ(calls.total(), 0);
    }
    const Bytes pixels(16, 0xFF);
    ASSERT_TRUE(texture->initWithData(pixels.data(), 16, PF::RGBA8888, 2, 2, Size(2, 2)));
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    // The mode recorded before the upload was applied when the texture was made.
    EXPECT_EQ(filter, GL_NEAREST);
    {
        GLCallCounter calls;
        texture->setAliasTexParameters();
        EXPECT_EQ(calls.total(), 0);
        texture->setAntiAliasTexParameters();
        // One call for the minifying filter and one for the magnifying filter.
        EXPECT_EQ(calls["glTexParameteri"], 2);
    }
    // Reads whichever texture is bound, which is still the one just changed.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    texture->release();
}

TEST_F(Texture2DTest, SizesAndDescription) {
    const Bytes pixels(100 * 50 * 4, 0);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PF::RGBA8888, 100,
                                      50, Size(100, 50)));
    Director::getInstance()->setContentScaleFactor(2.0f);
    // The size in points is the pixel size divided by the scale factor: 100 / 2 = 50 and 50 / 2 =
    // 25. Setting the factor after the upload shows that it is applied on reading.
    EXPECT_EQ(texture->getContentSize(), Size(50, 25));
    EXPECT_EQ(texture->getContentSizeInPixels(), Size(100, 50));
    char expected[128];
    // The description gives the size in pixels, so the scale factor of 2 doesn't alter it.
    snprintf(expected, sizeof(expected),
             "<Texture2D | Name = %u | Dimensions = 100 x 50 | Coordinates = (1.00, 1.00)>",
             texture->getName());
    EXPECT_EQ(texture->getDescription(), expected);
    texture->release();
}

TEST_F(Texture2DTest, UpdateReplacesPixels) {
    const Bytes black(4 * 4, 0);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(black.data(), 16, PF::RGBA8888, 2, 2, Size(2, 2)));
    const Bytes red = {255, 0, 0, 255};
    // Replaces one texel at offset (1, 1), the last one of the 2 x 2 texture, so the region just
    // fits.
    EXPECT_TRUE(texture->updateWithData(red.data(), 1, 1, 1, 1));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    texture->release();
}

TEST_F(Texture2DTest, NinePatchInsetsPerFrameAndOwn) {
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->isContain9PatchInfo());
    auto* frame = reinterpret_cast<SpriteFrame*>(0x10);  // used only as a key
    texture->addSpriteFrameCapInset(frame, Rect(1, 2, 3, 4));
    EXPECT_TRUE(texture->isContain9PatchInfo());
    // A null frame asks for the texture's own inset, which stays zero while only a frame's has
    // been added.
    EXPECT_EQ(texture->getSpriteFrameCapInset(nullptr), Rect::ZERO);
    texture->addSpriteFrameCapInset(nullptr, Rect(5, 6, 7, 8));
    EXPECT_EQ(texture->getSpriteFrameCapInset(frame), Rect(1, 2, 3, 4));
    EXPECT_EQ(texture->getSpriteFrameCapInset(nullptr), Rect(5, 6, 7, 8));
    // A frame that was never added falls back to the texture's own inset.
    EXPECT_EQ(texture->getSpriteFrameCapInset(reinterpret_cast<SpriteFrame*>(0x20)), Rect(5, 6, 7, 8));
    texture->release();
}

TEST(PixelFormatTable, HasTheThirteenUploadableFormats) {
    const auto& table = Texture2D::getPixelFormatInfoMap();
    EXPECT_EQ(table.size(), 13u);
    // ETC is left out, which is why initWithData() refuses it above.
    EXPECT_EQ(table.count(PF::ETC), 0u);
    EXPECT_EQ(table.at(PF::BGRA8888).internalFormat, 0x80E1u);
    EXPECT_TRUE(table.at(PF::PVRTC2A).compressed);
    EXPECT_EQ(table.at(PF::AI88).bpp, 16);
}

TEST(DevicePixelFormat, CompressedFormatsTheGpuLacksAreDecoded) {
    Configuration* conf = Configuration::getInstance();
    // The expected value comes from the same capability flags, so the test holds whether or not
    // the GPU has the format.
    EXPECT_EQ(getDevicePixelFormat(PF::PVRTC4), conf->supportsPVRTC() ? PF::PVRTC4 : PF::RGBA8888);
    // ETC falls back to a format without alpha, while PVRTC4 above falls back to one with it.
    EXPECT_EQ(getDevicePixelFormat(PF::ETC), conf->supportsETC() ? PF::ETC : PF::RGB888);
    EXPECT_EQ(getDevicePixelFormat(PF::RGB565), PF::RGB565);
}
