#pragma once

#include <cstdint>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// The 8-byte alpha halves shared by the DXT3/DXT5 and the two alpha forms of ATC blocks; both
// write 16 alpha values for the block's pixels in row-major order.

// Sixteen 4-bit values, low nibble first, each widened to 8 bits by repeating it (value * 17).
void decodeExplicitAlphaBlock(const uint8_t* block, uint8_t alpha[16]);

// Two end points and sixteen 3-bit indices (low bits first) into the palette they span.
void decodeInterpolatedAlphaBlock(const uint8_t* block, uint8_t alpha[16]);

NS_CC_END
