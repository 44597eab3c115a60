#include "renderer/Texture2D.h"

#include <GLES2/gl2ext.h>

NS_CC_BEGIN

namespace {

// Named here because the GLES 2 headers spell it only with an extension suffix.
constexpr GLenum kGLBGRA = 0x80E1;
constexpr GLenum kAllBits = 0xFFFFFFFF;

using PF = Texture2D::PixelFormat;
using Info = Texture2D::PixelFormatInfo;

}  // namespace

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() {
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

NS_CC_END
