/*
 * Implements a string object on top of std::string, with printf-style formatting, comparison and
 * cloning. All formatting ends in initWithFormatAndValist, which writes to a temporary heap buffer
 * and then replaces the text.
 */
#include "base/__String.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/DataVisitor.h"

NS_CC_BEGIN

namespace {
constexpr size_t kFormatBufferSize = 100 * 1024;
}

__String::__String(const char* text) : _string(text) {}

__String::__String(const std::string& text) : _string(text) {}

__String::__String(const __String& other) : Ref(), Clonable(), _string(other._string.c_str()) {}

__String& __String::operator=(const __String& other) {
    if (this != &other) _string = other._string.c_str();
    return *this;
}

__String* __String::create(const std::string& text) {
    auto* result = new (std::nothrow) __String(text);
    if (result) result->autorelease();
    return result;
}

__String* __String::createWithFormat(const char* format, ...) {
    __String* result = create("");
    if (!result) return nullptr;
    va_list args;
    va_start(args, format);
    // The result is not checked: if the working buffer cannot be allocated, the caller gets an
    // empty string, not null.
    result->initWithFormatAndValist(format, args);
    va_end(args);
    return result;
}

bool __String::initWithFormat(const char* format, ...) {
    // Clearing comes first, so the arguments must not point into this object's own text.
    _string.clear();
    va_list args;
    va_start(args, format);
    bool ok = initWithFormatAndValist(format, args);
    va_end(args);
    return ok;
}

bool __String::initWithFormatAndValist(const char* format, va_list args) {
    char* buffer = static_cast<char*>(malloc(kFormatBufferSize));
    if (!buffer) return false;
    int written = vsnprintf(buffer, kFormatBufferSize, format, args);
    // vsnprintf returns a negative number on an encoding error, which gives an empty text. Output
    // that is too long is cut but still terminated.
    _string = written < 0 ? "" : buffer;
    free(buffer);
    return true;
}

int __String::intValue() const {
    if (_string.empty()) return 0;
    return atoi(_string.c_str());
}

int __String::compare(const char* other) const {
    return strcmp(getCString(), other);
}

bool __String::isEqual(const Ref* object) {
    auto* other = dynamic_cast<const __String*>(object);
    return other && _string == other->_string;
}

void __String::acceptVisitor(DataVisitor& visitor) {
    visitor.visit(this);
}

__String* __String::clone() const {
    // Copies the whole std::string, including zero bytes, where the copy constructor stops at the
    // first one.
    return create(_string);
}

NS_CC_END
