#pragma once

#include <cstdint>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Software decoder for S3TC (DXT1, DXT3, DXT5) blocks, used when the GPU cannot sample them.

enum class S3TCDecodeFlag { DXT1 = 1, DXT3 = 3, DXT5 = 5 };

// Decodes (width / 4) x (height / 4) whole blocks into 4-byte RGBA pixels, rows of width pixels,
// top row first. The encoded buffer must hold every one of those blocks (8 bytes each for DXT1, 16
// otherwise); pixels of partial edge blocks are left untouched.
void s3tc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 S3TCDecodeFlag decodeFlag);

// Bytes of encoded data that s3tc_decode reads for an image of this size.
int64_t s3tc_encoded_size(int pixelsWidth, int pixelsHeight, S3TCDecodeFlag decodeFlag);

NS_CC_END
