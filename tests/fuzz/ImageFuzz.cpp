// Image detection and every decoder behind it (PNG, JPEG, TIFF, WebP, PVR, PKM, DDS, KTX, TGA, and
// the CCZ and gzip wrappers) on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* image = new cocos2d::Image();
    if (image->initWithImageData(data, static_cast<ssize_t>(size)) && image->getNumberOfMipmaps() == 0) {
        // Touch both ends of the pixels so a buffer shorter than its stated length shows up under the
        // sanitizers.
        const ssize_t length = image->getDataLen();
        if (length > 0) {
            volatile unsigned char ends = image->getData()[0];
            ends = ends ^ image->getData()[length - 1];
        }
    }
    image->release();
    return 0;
}
