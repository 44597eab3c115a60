#pragma once

#include <cstdarg>
#include <string>

#include "base/Ref.h"

NS_CC_BEGIN

class DataVisitor;

// A reference-counted string object.
class __String : public Ref, public Clonable {
public:
    __String() = default;
    __String(const char* text);
    __String(const std::string& text);
    // Takes the other's text up to its first zero byte.
    __String(const __String& other);
    __String& operator=(const __String& other);
    ~__String() override = default;

    static __String* create(const std::string& text);
    static __String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Formats into a 100 KiB working buffer, so the text holds at most 102399 characters; false
    // only when that buffer cannot be allocated.
    bool initWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool initWithFormatAndValist(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    const char* getCString() const { return _string.c_str(); }
    // atoi of the text: a leading decimal integer, 0 when there is none.
    int intValue() const;
    // strcmp of the text with other.
    int compare(const char* other) const;

    virtual bool isEqual(const Ref* object);
    virtual void acceptVisitor(DataVisitor& visitor);
    __String* clone() const override;

    std::string _string;
};

NS_CC_END
