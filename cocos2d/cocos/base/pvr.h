#pragma once

#include <cstdint>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Software decoder for PVRTC (4 and 2 bits per pixel), used when the GPU cannot sample it.

// Bytes of encoded data that PVRTDecompressPVRTC reads for an image of this size: the image is
// decoded as a grid of at least 2 x 2 blocks of 8 bytes (4 x 4 pixels, or 8 x 4 in two-bit mode).
int PVRTCEncodedSize(int width, int height, bool twoBitMode);

// Decodes width x height pixels into 4-byte RGBA pixels, rows of width pixels, top row first.
// The encoded buffer must hold PVRTCEncodedSize bytes. Returns the number of bytes read.
int PVRTDecompressPVRTC(const void* encoded, int width, int height, uint8_t* decoded, bool twoBitMode);

NS_CC_END
