#pragma once

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Decodes standard Base64 into a malloc'ed buffer of inLength / 4 * 3 + 1 bytes that the caller
// frees. Bytes outside the alphabet are skipped and decoding stops at the first '='. Returns the
// decoded length; on an error, 0 with *out null.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

NS_CC_END
