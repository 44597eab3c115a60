// Image detection and every decoder behind it (PNG, JPEG, TIFF, WebP, PVR, PKM, DDS, KTX, TGA, and
// the CCZ and gzip wrappers) on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* image = new cocos2d::Image();
    if (image->initWithImageData(data, static_cast<ssize_t>(size)) && image->getNumberOfMipmaps() == 0) {
        // Touch every decoded byte so a short buffer shows up under the sanitizers.
        volatile unsigned sum = 0;
        for (ssize_t i = 0; i < image->getDataLen(); ++i) sum = sum + image->getData()[i];
    }
    image->release();
    return 0;
}
