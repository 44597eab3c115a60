/*
 * Text helpers: printf-style formatting, strict UTF-8 to UTF-16 conversion, and tests that
 * classify a single UTF-16 unit. They keep no state between calls.
 */
#include "base/StringUtils.h"

#include <utf8.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>

NS_CC_BEGIN

namespace StringUtils {

namespace {
constexpr size_t kFormatBufferSize = 100 * 1024;
}

std::string format(const char* format, ...) {
    char* buffer = static_cast<char*>(malloc(kFormatBufferSize));
    if (!buffer) return std::string();
    va_list args;
    va_start(args, format);
    // A longer result is cut by vsnprintf and still terminated; a negative return, meaning an
    // error, gives an empty string.
    int written = vsnprintf(buffer, kFormatBufferSize, format, args);
    va_end(args);
    std::string result = written < 0 ? std::string() : std::string(buffer);
    free(buffer);
    return result;
}

bool UTF8ToUTF16(const std::string& utf8, std::u16string& out) {
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    // The unchecked converter below does no validation, so the input must be proven well formed
    // first.
    if (utf8::find_invalid(utf8.begin(), utf8.end()) != utf8.end()) return false;
    std::u16string converted;
    // Enough for any input, as UTF-16 never needs more units than UTF-8 has bytes: 4 bytes become
    // 2 units.
    converted.reserve(utf8.size());
    utf8::unchecked::utf8to16(utf8.begin(), utf8.end(), std::back_inserter(converted));
    out = std::move(converted);
    return true;
}

bool isUnicodeSpace(char16_t ch) {
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

// Surrogate units match no range, so characters above U+FFFF are not counted as CJK.
bool isCJKUnicode(char16_t ch) {
    return (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x2FF0 && ch <= 0x30FF) ||
           (ch >= 0x3100 && ch <= 0x31BF) || (ch >= 0x31C0 && ch <= 0x4DFF) ||
           (ch >= 0x4E00 && ch <= 0x9FBF) || (ch >= 0xAC00 && ch <= 0xD7AF) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F);
}

}  // namespace StringUtils

NS_CC_END
