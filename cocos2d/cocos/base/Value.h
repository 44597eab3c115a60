#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// The engine's tagged variant. Converters coerce between the scalar kinds and parse strings, so a
// property list may spell a number as text and still be read; a kind that does not convert gives
// 0, false or the empty string.
class Value {
public:
    enum class Type {
        NONE = 0,
        BYTE,
        INTEGER,
        UNSIGNED,
        FLOAT,
        DOUBLE,
        BOOLEAN,
        STRING,
        VECTOR,
        MAP,
        INT_KEY_MAP,
    };

    static const Value Null;

    Value();
    Value(unsigned char v);
    Value(int v);
    Value(unsigned int v);
    Value(float v);
    Value(double v);
    Value(bool v);
    // A null pointer gives the empty string.
    Value(const char* v);
    Value(const std::string& v);
    Value(const ValueVector& v);
    Value(const ValueMap& v);
    Value(const ValueMapIntKey& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    // Reuses an owned container of the same kind rather than making a new one.
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    // False only for 0 and for the texts "0" and "false".
    bool asBool() const;
    std::string asString() const;

    // Valid only for a value of that kind.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    bool isNull() const { return _type == Type::NONE; }
    Type getType() const { return _type; }

    // A debugging dump: a newline, then the value with nested containers indented by tabs.
    std::string getDescription() const;

    void clear();
    // Makes an empty value of the kind, keeping the current payload when the kind is already that.
    void reset(Type type);

private:
    // Moves a detached copy into the owned container of that kind, reused when the kind matches.
    template <typename T>
    void swapIntoOwned(Type type, T&& copy, T*& slot) {
        reset(type);
        slot->swap(copy);
    }

    union {
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
        unsigned long long raw;
    } _field;
    Type _type;
};

NS_CC_END
