#pragma once

#include <string>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

namespace StringUtils {

// printf-style into a 100 KiB working buffer: the result holds at most 102399 characters.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Strict conversion: an ill-formed or truncated sequence, an encoded surrogate or a value above
// U+10FFFF fails the whole conversion and leaves out unchanged. Empty input clears out.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& out);

// The white-space and CJK classes used for line breaking.
bool isUnicodeSpace(char16_t ch);
bool isCJKUnicode(char16_t ch);

}  // namespace StringUtils

NS_CC_END
