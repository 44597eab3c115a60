#pragma once

#include <cstdint>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Software decoder for ATC blocks, used when the GPU cannot sample them.

enum class ATITCDecodeFlag { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

// Decodes (width / 4) x (height / 4) whole blocks into 4-byte RGBA pixels, rows of width pixels,
// top row first. The encoded buffer must hold every one of those blocks (8 bytes each for ATC RGB,
// 16 for the alpha forms); pixels of partial edge blocks are left untouched.
void atitc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                  ATITCDecodeFlag decodeFlag);

// Bytes of encoded data that atitc_decode reads for an image of this size.
int64_t atitc_encoded_size(int pixelsWidth, int pixelsHeight, ATITCDecodeFlag decodeFlag);

NS_CC_END
