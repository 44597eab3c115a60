#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// One element of a property list, as the codec reads and writes it. The file layer converts these
// to and from engine values.
struct PlistObject {
    enum class Kind { String, Boolean, Integer, Real, Date, Data, Array, Dictionary, Other };

    Kind kind = Kind::Other;
    std::string text;  // String: UTF-8 text; Data: the bytes; Date: the ISO 8601 text (XML only)
    bool boolean = false;
    int64_t integer = 0;
    bool integerIsUnsigned = false;  // the integer's bits hold a uint64_t above INT64_MAX
    double real = 0;                 // Real; Date: seconds since 2001-01-01 (binary only)
    std::vector<PlistObject> array;  // Array: the elements; Dictionary: the values
    std::vector<std::string> keys;   // Dictionary: the keys, in document order, one per value
};

// The property-list codec of this platform: reads the XML form and the packed binary form
// ("bplist00"), writes the XML form.
class PropertyList {
public:
    // Parses either form, chosen by the leading bytes. On failure returns false with a message naming
    // what was wrong and where (byte offset).
    static bool parse(const unsigned char* bytes, size_t size, PlistObject& root,
                      std::string* error = nullptr);

    // The XML form of the object, dictionary keys sorted.
    static std::string toXml(const PlistObject& root);

    // Containers nested deeper than this are refused.
    static constexpr int MAX_DEPTH = 512;
};

NS_CC_END
