#pragma once

#include <GLES2/gl2.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

struct FontDefinition;
class GLProgram;
class Image;
class SpriteFrame;

// One level of a mipmap chain: where its bytes are and how many.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

// One GL ES 2D texture: uploads pixel data (one level or a mipmap chain, compressed or not) in a chosen
// pixel format, converts decoded images between formats on the CPU first, switches between smooth and
// pixel-exact filtering and keeps optional nine-patch cap insets.
class Texture2D : public Ref {
public:
    // Codes are stored and compared as signed integers; only 1 to 14 reach GL in this engine.
    enum class PixelFormat {
        NONE = -1,
        AUTO = 0,
        BGRA8888,
        RGBA8888,
        RGB888,
        RGB565,
        A8,
        I8,
        AI88,
        RGBA4444,
        RGB5A1,
        PVRTC4,
        PVRTC4A,
        PVRTC2,
        PVRTC2A,
        ETC,
        // Compressed formats an image keeps only when the GPU samples them; none has a table entry.
        S3TC_DXT1,
        S3TC_DXT3,
        S3TC_DXT5,
        ATC_RGB,
        ATC_EXPLICIT_ALPHA,
        ATC_INTERPOLATED_ALPHA,
        DEFAULT = AUTO,
    };

    struct PixelFormatInfo {
        GLenum internalFormat;
        GLenum format;
        GLenum type;
        int bpp;
        bool compressed;
        bool alpha;
    };

    using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    // The format images are uploaded in when a caller asks for none; AUTO keeps the image's own.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // Converts pixels between formats before upload. When no conversion applies, outData is data and
    // the source format is returned; otherwise outData is a new[] buffer the caller deletes.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                           PixelFormat requiredFormat, unsigned char** outData,
                                           ssize_t* outDataLen);

    Texture2D();
    ~Texture2D() override;

    std::string getDescription() const;

    // contentSize is accepted for compatibility and not used.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                      int pixelsHigh, const Size& contentSize);
    bool initWithMipmaps(MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);
    // The data must already be in the texture's pixel format.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    bool initWithImage(Image* image);
    // False when there is no image, it exceeds the maximum texture size, or the upload fails.
    bool initWithImage(Image* image, PixelFormat format);

    // Renders the text with the device's text renderer at the content scale factor, in the default alpha
    // pixel format. False for null or empty text, an unknown vertical alignment or nothing drawn.
    bool initWithString(const char* text, const FontDefinition& textDefinition);

    void generateMipmap();
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAliasEnabled() const { return _antialiasEnabled; }

    // 0 for NONE and AUTO.
    int getBitsPerPixelForFormat() const;
    int getBitsPerPixelForFormat(PixelFormat format) const;

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name; }
    GLfloat getMaxS() const { return _maxS; }
    void setMaxS(GLfloat maxS) { _maxS = maxS; }
    GLfloat getMaxT() const { return _maxT; }
    void setMaxT(GLfloat maxT) { _maxT = maxT; }
    // In points: the size in pixels divided by the director's content scale factor.
    Size getContentSize() const;
    const Size& getContentSizeInPixels() const { return _contentSize; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    GLProgram* getGLProgram() const { return _shaderProgram; }
    void setGLProgram(GLProgram* program);
    const std::string& getPath() const { return _filePath; }

    // Nine-patch cap insets: a null frame stands for the texture's own insets.
    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }
    const Rect& getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;

private:
    struct NinePatchInfo {
        Rect capInsetSize;
        std::unordered_map<SpriteFrame*, Rect> capInsetMap;
    };

    // Binds the texture and sets both filters for the current antialias mode and mipmap state.
    void applyFilters();

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    GLfloat _maxS = 0.0f;
    GLfloat _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;
    std::unique_ptr<NinePatchInfo> _ninePatchInfo;
    std::string _filePath;

    static PixelFormat s_defaultAlphaPixelFormat;
};

// The format a decoder should hand the GPU: compressed formats the GPU cannot sample are decoded to
// RGBA8888 (PVRTC) or RGB888 (ETC); everything else is kept.
Texture2D::PixelFormat getDevicePixelFormat(Texture2D::PixelFormat format);

NS_CC_END
