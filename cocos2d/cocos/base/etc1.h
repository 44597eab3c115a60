#pragma once

#include <cstdint>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Software decoder for ETC1 (RGB, 4x4 blocks of 64 bits) and the 16-byte PKM header that precedes
// ETC1 data in files.

using etc1_byte = unsigned char;
using etc1_uint32 = unsigned int;

constexpr int ETC_PKM_HEADER_SIZE = 16;

// Decodes one 8-byte block into 4 x 4 RGB bytes (48 bytes, rows of 12 bytes).
void etc1_decode_block(const etc1_byte* pIn, etc1_byte* pOut);

// Bytes of ETC1 data for an image of this size: blocks cover it rounded up to multiples of 4.
etc1_uint32 etc1_get_encoded_data_size(etc1_uint32 width, etc1_uint32 height);

// Decodes a whole image (etc1_get_encoded_data_size bytes) into pixels of pixelSize bytes: 3 for RGB,
// 2 for little-endian RGB 5-6-5, rows stride bytes apart. Returns -1 for another pixel size, else 0.
int etc1_decode_image(const etc1_byte* pIn, etc1_byte* pOut, etc1_uint32 width, etc1_uint32 height,
                      etc1_uint32 pixelSize, etc1_uint32 stride);

// Nonzero when the 16 header bytes are a PKM header for ETC1 data whose encoded size covers its size.
int etc1_pkm_is_valid(const etc1_byte* pHeader);
etc1_uint32 etc1_pkm_get_width(const etc1_byte* pHeader);
etc1_uint32 etc1_pkm_get_height(const etc1_byte* pHeader);

NS_CC_END
