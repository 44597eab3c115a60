#pragma once

#include <GLES2/gl2.h>

#include <map>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// The pixel formats of textures and decoded images, and what each one means to GL.
class Texture2D {
public:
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
};

NS_CC_END
