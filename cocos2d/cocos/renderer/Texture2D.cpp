/*
 * Turns pixel data from memory, a decoded image or rendered text into a GL texture. The image and
 * text paths convert pixels on the CPU where the format table allows it, then end in
 * initWithMipmaps, which validates, creates the GL name, uploads the levels and records size and
 * format. Premultiplied alpha is reset there, so callers set it after the upload. The static
 * default pixel format is shared by all textures and is read when an image or text is loaded.
 * Filtering follows two fields, the antialias flag and the mipmap flag, which applyFilters
 * combines.
 */
#include "renderer/Texture2D.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/FontDefinition.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"

NS_CC_BEGIN

namespace {

// Named here because the GLES 2 headers spell it only with an extension suffix.
constexpr GLenum kGLBGRA = 0x80E1;
// Fills the format and type columns of compressed rows, which the compressed upload call does not
// take.
constexpr GLenum kAllBits = 0xFFFFFFFF;

using PF = Texture2D::PixelFormat;
using Info = Texture2D::PixelFormatInfo;

// ---------------------------------------------------------------------------------------------
// Pixel conversions. Sixteen-bit targets are written in the machine's byte order, as GL reads them.

uint8_t luminance(uint8_t r, uint8_t g, uint8_t b) {
    // The weights add up to 1000 and the 500 rounds to nearest, so white stays 255: (255000 + 500)
    // / 1000 = 255. Pure red gives (76245 + 500) / 1000 = 76.
    return static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// Drops the low bits of each channel without rounding. For (255, 128, 0) the parts are 31 << 11,
// 32 << 5 and 0, which gives 0xFC00.
uint16_t rgb565(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Keeps the high nibble of each channel, red topmost: (0x12, 0x34, 0x56, 0x78) becomes 0x1357.
uint16_t rgba4444(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}

// Alpha shrinks to its top bit, so 128 and above become opaque and 127 and below fully
// transparent.
uint16_t rgb5a1(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
}

// Returns 0 for compressed and unlisted formats. convertDataToFormat divides by this value, which
// is why it consults converts() first.
int bytesPerPixel(PF format) {
    switch (format) {
        case PF::RGBA8888:
        case PF::BGRA8888:
            return 4;
        case PF::RGB888:
            return 3;
        case PF::RGB565:
        case PF::AI88:
        case PF::RGBA4444:
        case PF::RGB5A1:
            return 2;
        case PF::A8:
        case PF::I8:
            return 1;
        default:
            return 0;
    }
}

// One source pixel expanded to RGBA; the target writer then packs it. Each source format that converts
// is read through this so the table of targets is written once.
struct Rgba {
    uint8_t r, g, b, a;
};

Rgba readPixel(PF format, const unsigned char* p) {
    switch (format) {
        case PF::I8:
            return {p[0], p[0], p[0], 255};
        case PF::AI88:
            return {p[0], p[0], p[0], p[1]};
        case PF::RGB888:
            return {p[0], p[1], p[2], 255};
        // RGBA8888 is the one source that reaches this branch, because converts() turns away the
        // formats not handled above.
        default:
            return {p[0], p[1], p[2], p[3]};
    }
}

// Whether a source/target pair is in the conversion table.
bool converts(PF source, PF target) {
    // A8 is absent from the targets of an I8 source, so such a request leaves the data as I8.
    if (source == PF::I8) {
        return target == PF::RGBA8888 || target == PF::RGB888 || target == PF::RGB565 || target == PF::AI88 ||
               target == PF::RGBA4444 || target == PF::RGB5A1;
    }
    if (source == PF::AI88 || source == PF::RGB888 || source == PF::RGBA8888) {
        return target == PF::RGBA8888 || target == PF::RGB888 || target == PF::RGB565 || target == PF::A8 ||
               target == PF::I8 || target == PF::AI88 || target == PF::RGBA4444 || target == PF::RGB5A1;
    }
    // Any other source, such as BGRA8888, A8 or the packed 16-bit formats, is uploaded as it is.
    return false;
}

// memcpy puts no alignment demand on out. On a little-endian machine 0x1357 is stored as the bytes
// 57 13.
void store16(unsigned char* out, uint16_t value) {
    memcpy(out, &value, sizeof(value));
}

// Grey sources keep their intensity as is; colour sources are weighted into luminance.
uint8_t intensityOf(PF source, const Rgba& px) {
    return (source == PF::I8 || source == PF::AI88) ? px.r : luminance(px.r, px.g, px.b);
}

// Writes exactly bytesPerPixel(target) bytes; the caller steps through its buffer by that amount,
// so the two switches must agree when a target is added.
void writePixel(PF source, PF target, const Rgba& px, unsigned char* out) {
    switch (target) {
        case PF::RGBA8888:
            out[0] = px.r, out[1] = px.g, out[2] = px.b, out[3] = px.a;
            return;
        case PF::RGB888:
            out[0] = px.r, out[1] = px.g, out[2] = px.b;
            return;
        case PF::RGB565:
            store16(out, rgb565(px.r, px.g, px.b));
            return;
        case PF::A8:
            // An opaque colour source has no alpha to keep; its luminance stands in for it.
            out[0] = source == PF::RGB888 ? luminance(px.r, px.g, px.b) : px.a;
            return;
        case PF::I8:
            out[0] = intensityOf(source, px);
            return;
        case PF::AI88:
            out[0] = intensityOf(source, px), out[1] = px.a;
            return;
        case PF::RGBA4444:
            store16(out, rgba4444(px.r, px.g, px.b, px.a));
            return;
        case PF::RGB5A1:
            store16(out, rgb5a1(px.r, px.g, px.b, px.a));
            return;
        default:
            return;
    }
}

// glGetError also clears the flag it returns. Calling this before the upload loop keeps an earlier
// error from being taken for a failed level.
void logGLError(const char* operation, int line) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    log("OpenGL error 0x%04X in %s %s %d\n", error, __FILE__, operation, line);
}

// GL expects each row to start at a multiple of this value, so it must divide the row length of
// tightly packed data. Three RGB888 pixels take 9 bytes and give 1; five AI88 pixels take 10 and
// give 2; a 100-pixel RGBA8888 row takes 400 and gives 8. Rows of a mipmap chain differ in length
// from level to level, so a chain uses 1.
int unpackAlignment(int mipmapsNum, const Info& info, int pixelsWide) {
    if (mipmapsNum != 1 || info.compressed) return 1;
    const unsigned int bytesPerRow = static_cast<unsigned int>(pixelsWide) * info.bpp / 8;
    if (bytesPerRow % 8 == 0) return 8;
    if (bytesPerRow % 4 == 0) return 4;
    if (bytesPerRow % 2 == 0) return 2;
    return 1;
}

bool anyCompressedSupport() {
    Configuration* conf = Configuration::getInstance();
    return conf->supportsPVRTC() || conf->supportsETC() || conf->supportsS3TC() || conf->supportsATITC();
}

}  // namespace

// DEFAULT equals AUTO, so until a caller sets something else images keep their own format and text
// stays RGBA8888.
Texture2D::PixelFormat Texture2D::s_defaultAlphaPixelFormat = PixelFormat::DEFAULT;

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() {
    // Built on first use and shared from then on. A format without a row here cannot be uploaded:
    // initWithMipmaps looks it up and returns false. The columns are internal format, format,
    // type, bits per pixel, compressed and alpha.
    static const PixelFormatInfoMap map = {
        {PF::BGRA8888, Info{kGLBGRA, kGLBGRA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PF::RGBA8888, Info{GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PF::RGBA4444, Info{GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PF::RGB5A1, Info{GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PF::RGB565, Info{GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PF::RGB888, Info{GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PF::A8, Info{GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PF::I8, Info{GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PF::AI88, Info{GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PF::PVRTC2, Info{GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kAllBits, kAllBits, 2, true, false}},
        {PF::PVRTC2A, Info{GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kAllBits, kAllBits, 2, true, true}},
        {PF::PVRTC4, Info{GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kAllBits, kAllBits, 4, true, false}},
        {PF::PVRTC4A, Info{GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kAllBits, kAllBits, 4, true, true}},
    };
    return map;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) {
    s_defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() {
    return s_defaultAlphaPixelFormat;
}

Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen,
                                                      PixelFormat format, PixelFormat requiredFormat,
                                                      unsigned char** outData, ssize_t* outDataLen) {
    // In these cases the caller's own pointer comes back in outData, so callers compare pointers
    // to learn whether there is a buffer to delete.
    if (requiredFormat == format || requiredFormat == PF::AUTO || !converts(format, requiredFormat)) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return format;
    }
    const int inBytes = bytesPerPixel(format);
    const int outBytes = bytesPerPixel(requiredFormat);
    // Integer division drops a trailing partial pixel. Sixteen bytes of RGBA8888 are 4 pixels and
    // become 8 bytes of RGB565.
    const ssize_t pixels = dataLen / inBytes;
    auto* out = new (std::nothrow) unsigned char[static_cast<size_t>(pixels * outBytes)];
    // Running out of memory falls back to the unconverted data. Callers must therefore upload with
    // the returned format, not the one they asked for.
    if (!out) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return format;
    }
    for (ssize_t i = 0; i < pixels; ++i) {
        writePixel(format, requiredFormat, readPixel(format, data + i * inBytes), out + i * outBytes);
    }
    *outData = out;
    *outDataLen = pixels * outBytes;
    return requiredFormat;
}

PF getDevicePixelFormat(PF format) {
    Configuration* conf = Configuration::getInstance();
    switch (format) {
        case PF::PVRTC4:
        case PF::PVRTC4A:
        case PF::PVRTC2:
        case PF::PVRTC2A:
            return conf->supportsPVRTC() ? format : PF::RGBA8888;
        case PF::ETC:
            return conf->supportsETC() ? format : PF::RGB888;
        default:
            return format;
    }
}

Texture2D::Texture2D() = default;

// The name is 0 until an init call has created a texture, so an object that was never initialised
// makes no GL delete call.
Texture2D::~Texture2D() {
    CC_SAFE_RELEASE(_shaderProgram);
    if (_name) GL::deleteTexture(_name);
}

std::string Texture2D::getDescription() const {
    char buffer[160];
    snprintf(buffer, sizeof(buffer),
             "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", _name,
             static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh), _maxS, _maxT);
    return buffer;
}

// Wraps the bytes as a chain of one level. The const_cast is needed because MipmapInfo holds a
// mutable pointer; the upload just reads through it. The length matters for compressed data, while
// for plain data GL derives the size from the dimensions and format.
bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size& /*contentSize*/) {
    MipmapInfo mipmap;
    mipmap.address = static_cast<unsigned char*>(const_cast<void*>(data));
    mipmap.len = static_cast<int>(dataLen);
    return initWithMipmaps(&mipmap, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh) {
    // The checks down to the compressed support test come before any GL call, so a request refused
    // here leaves an existing texture and its fields untouched.
    if (mipmapsNum <= 0 || !mipmaps) return false;
    const auto& table = getPixelFormatInfoMap();
    const auto entry = table.find(pixelFormat);
    if (entry == table.end()) return false;
    const Info& info = entry->second;
    if (info.compressed && !anyCompressedSupport()) return false;

    // Pixel store state belongs to the context, not to the texture, so it is set for this upload
    // whatever an earlier one left behind.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment(mipmapsNum, info, pixelsWide));

    // Initialising again replaces the old GL texture; without the delete its name would be lost
    // and its memory kept.
    if (_name) {
        GL::deleteTexture(_name);
        _name = 0;
    }
    glGenTextures(1, &_name);
    GL::bindTexture2D(_name);

    // A mipmap filter on a texture that has one level makes it incomplete, and GL ES 2 then
    // samples it as black. The mipmap modes are therefore used for a real chain alone.
    if (mipmapsNum == 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    // GL ES 2 requires clamping in both directions for sizes that are not powers of two, unless an
    // extension lifts the limit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    logGLError("initWithMipmaps", __LINE__);

    int width = pixelsWide;
    int height = pixelsHigh;
    // Level i must hold the base size halved i times, rounded down and never below 1. A 5 x 3 base
    // expects 2 x 1 and then 1 x 1. The caller supplies levels in that order, largest first.
    for (int i = 0; i < mipmapsNum; ++i) {
        const MipmapInfo& level = mipmaps[i];
        if (info.compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info.internalFormat, width, height, 0, level.len,
                                   level.address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info.internalFormat), width, height, 0,
                         info.format, info.type, level.address);
        }
        // The first level GL rejects ends the call, before the size, format and mipmap fields
        // below are written.
        if (glGetError() != GL_NO_ERROR) return false;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }

    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Raw data carries no statement about its alpha. initWithImage and initWithString overwrite
    // this after they return from here; setting it earlier would be lost.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = mipmapsNum > 1;
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    return true;
}

// Replaces a rectangle of level 0; smaller levels keep their old pixels. Format and type come from
// the row of the format the texture was created with, and the rectangle must lie inside the
// texture.
bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    if (!_name) return false;
    const auto& table = getPixelFormatInfoMap();
    const auto entry = table.find(_pixelFormat);
    if (entry == table.end()) return false;
    GL::bindTexture2D(_name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, entry->second.format,
                    entry->second.type, data);
    return true;
}

bool Texture2D::initWithImage(Image* image) {
    return initWithImage(image, s_defaultAlphaPixelFormat);
}

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image) return false;
    const int width = image->getWidth();
    const int height = image->getHeight();
    _filePath = image->getFilePath();

    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    // A side equal to the limit is accepted. The test precedes conversion, so an oversized image
    // costs no extra buffer.
    if (width > maxTextureSize || height > maxTextureSize) return false;

    const PixelFormat imageFormat = image->getRenderFormat();
    // Making the target equal to the image's format lets convertDataToFormat hand the pixels back
    // without copying them.
    if (format == PF::NONE || format == PF::AUTO) format = imageFormat;

    bool uploaded = false;
    // Mipmap chains and compressed images go up in the image's own format, and the requested
    // format is ignored for them, as the converter handles one uncompressed level.
    if (image->getNumberOfMipmaps() > 1) {
        uploaded =
            initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), imageFormat, width, height);
    } else if (image->isCompressed()) {
        uploaded = initWithData(image->getData(), image->getDataLen(), imageFormat, width, height,
                                Size(static_cast<float>(width), static_cast<float>(height)));
    } else {
        unsigned char* converted = nullptr;
        ssize_t convertedLen = 0;
        const PixelFormat uploadFormat = convertDataToFormat(image->getData(), image->getDataLen(),
                                                             imageFormat, format, &converted, &convertedLen);
        uploaded = initWithData(converted, convertedLen, uploadFormat, width, height,
                                Size(static_cast<float>(width), static_cast<float>(height)));
        // The pointers differ when the converter allocated a buffer. GL has taken its own copy by
        // now, so the buffer can go; the image's data stays with the image.
        if (converted != image->getData()) delete[] converted;
    }

    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    // A texture whose upload failed must not pass for a usable one: callers cache and draw it.
    return uploaded;
}

namespace {

// The device's alignment code: vertical nibble high (top 1, bottom 2, centre 3), horizontal low (left 1,
// right 2, centre 3). Zero for a vertical alignment outside the three.
int textAlignCode(const FontDefinition& def) {
    // Top left gives 1 << 4 | 1 = 0x11 and centred both ways gives 0x33.
    int vertical = 0;
    switch (def.vertAlignment) {
        case TextVAlignment::TOP: vertical = 1; break;
        case TextVAlignment::CENTER: vertical = 3; break;
        case TextVAlignment::BOTTOM: vertical = 2; break;
        default: return 0;
    }
    // Right is the starting value, so a horizontal alignment other than left or centre counts as
    // right.
    int horizontal = 2;
    if (def.alignment == TextHAlignment::LEFT) horizontal = 1;
    else if (def.alignment == TextHAlignment::CENTER) horizontal = 3;
    return (vertical << 4) | horizontal;
}

}  // namespace

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition) {
    if (!text || !*text) return false;
    const int align = textAlignCode(textDefinition);
    if (align == 0) return false;

    const PixelFormat format = s_defaultAlphaPixelFormat;
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Works on a copy so that scaling does not change the caller's definition. Sizes arrive in
    // points and the device draws in pixels. The font size is cut to a whole number: 13 at scale
    // 1.5 is 19.5 and becomes 19.
    FontDefinition scaled = textDefinition;
    scaled.fontSize = static_cast<int>(static_cast<float>(scaled.fontSize) * scale);
    scaled.dimensions.width *= scale;
    scaled.dimensions.height *= scale;
    scaled.stroke.strokeSize *= scale;
    // The text is drawn without its shadow, whatever the definition asks for.
    scaled.shadow.shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data data = Device::getTextureDataForText(text, scaled, static_cast<Device::TextAlign>(align), width, height,
                                              premultiplied);
    if (data.isNull()) return false;

    // These start out at the renderer's own buffer, so the upload below works the same whether or
    // not a conversion replaces them.
    unsigned char* pixels = data.getBytes();
    ssize_t length = data.getSize();
    PixelFormat uploadFormat = PF::RGBA8888;
    if (format != PF::AUTO && format != PF::RGBA8888) {
        uploadFormat = convertDataToFormat(data.getBytes(), data.getSize(), PF::RGBA8888, format, &pixels, &length);
    }
    MipmapInfo level;
    level.address = pixels;
    level.len = static_cast<int>(length);
    const bool uploaded = initWithMipmaps(&level, 1, uploadFormat, width, height);
    // The Data object owns the drawn pixels and frees them itself; a converted buffer is separate
    // and is deleted here.
    if (pixels != data.getBytes()) delete[] pixels;
    _hasPremultipliedAlpha = premultiplied;
    return uploaded;
}

// Needs an initialised texture, and in plain GL ES 2 one whose sides are powers of two. The flag
// makes later filter changes choose the mipmap modes.
void Texture2D::generateMipmap() {
    GL::bindTexture2D(_name);
    glGenerateMipmap(GL_TEXTURE_2D);
    _hasMipmaps = true;
}

void Texture2D::applyFilters() {
    // With no texture yet, the chosen mode stays in _antialiasEnabled and initWithMipmaps applies
    // it.
    if (!_name) return;
    GL::bindTexture2D(_name);
    GLint minFilter;
    if (_antialiasEnabled) {
        minFilter = _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
    } else {
        minFilter = _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    }
    // Magnification has no mipmap modes, so the chain affects the minifying filter alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
}

void Texture2D::setAntiAliasTexParameters() {
    // Calling this in the mode already set costs no bind and no GL calls.
    if (_antialiasEnabled) return;
    _antialiasEnabled = true;
    applyFilters();
}

void Texture2D::setAliasTexParameters() {
    if (!_antialiasEnabled) return;
    _antialiasEnabled = false;
    applyFilters();
}

int Texture2D::getBitsPerPixelForFormat(PixelFormat format) const {
    if (format == PF::NONE || format == PF::AUTO) return 0;
    const auto& table = getPixelFormatInfoMap();
    const auto entry = table.find(format);
    // Gives 24 for RGB888 and 2 for PVRTC2, and 0 for a format without a row.
    return entry == table.end() ? 0 : entry->second.bpp;
}

int Texture2D::getBitsPerPixelForFormat() const {
    return getBitsPerPixelForFormat(_pixelFormat);
}

// A texture 200 pixels wide at scale factor 2 reports 100 points.
Size Texture2D::getContentSize() const {
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program) {
    // Retaining first keeps the program alive when the same one is set again; releasing first
    // could destroy it. Null clears the program.
    CC_SAFE_RETAIN(program);
    CC_SAFE_RELEASE(_shaderProgram);
    _shaderProgram = program;
}

void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets) {
    // Created on the first inset, because isContain9PatchInfo treats its presence as the answer.
    // Frames are keyed by address and are not retained, so an entry does not keep its frame alive.
    if (!_ninePatchInfo) _ninePatchInfo = std::make_unique<NinePatchInfo>();
    if (!spriteFrame) {
        _ninePatchInfo->capInsetSize = capInsets;
        return;
    }
    _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
}

const Rect& Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const {
    // Returned by reference, so the empty rectangle has to outlive the call.
    static const Rect kNone;
    if (!_ninePatchInfo) return kNone;
    if (spriteFrame) {
        const auto found = _ninePatchInfo->capInsetMap.find(spriteFrame);
        if (found != _ninePatchInfo->capInsetMap.end()) return found->second;
    }
    // A frame without an entry of its own falls back to the insets stored for the whole texture.
    return _ninePatchInfo->capInsetSize;
}

NS_CC_END
