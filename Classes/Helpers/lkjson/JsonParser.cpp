/*
 * A recursive-descent JSON parser over zero-terminated text. All methods share the cursor m_p, and
 * each leaves it just past what it has read. parseValue picks a method by the first character, and
 * the new node is appended to the container passed in, so the tree grows from the top down while
 * the text is read once. Malformed input that is detected throws JsonError from whatever depth it
 * is found at.
 */
#include "Helpers/lkjson/JsonParser.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "Helpers/lkjson/Array.h"
#include "Helpers/lkjson/Boolean.h"
#include "Helpers/lkjson/JsonError.h"
#include "Helpers/lkjson/Null.h"
#include "Helpers/lkjson/Number.h"
#include "Helpers/lkjson/Object.h"
#include "Helpers/lkjson/String.h"

namespace lkjson {

namespace {

// Decimal exponents beyond this already give infinity or zero; capping keeps the count finite.
constexpr int64_t kMaxExponent = 100000;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives -1 for a character that is no hex digit, the terminating zero included, which stops
// readHex4 at the end of the text.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes one to four bytes by the size of the code point. 0x20AC takes the three-byte branch and
// gives E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Multiplies by repeated squares, one step per bit of the exponent: 13 is binary 1101, so the
// result is 10 * 10^4 * 10^8. Too large an exponent gives infinity.
double powerOfTen(uint64_t exponent) {
    double result = 1;
    double factor = 10;
    while (exponent) {
        if (exponent & 1) result *= factor;
        factor *= factor;
        exponent >>= 1;
    }
    return result;
}

}  // namespace

void JsonParser::parseInto(Value& container) {
    parseValue(container, std::string(), 0);
}

void JsonParser::appendChild(Value& container, Value* child, const std::string& name) {
    container.appendChild(child, name);
}

void JsonParser::skipBlanks() {
    while (isBlank(*m_p)) ++m_p;
}

void JsonParser::parseValue(Value& container, const std::string& name, int depth) {
    skipBlanks();
    char c = *m_p;
    if (c == '"') {
        ++m_p;
        // parseStringBody expects the cursor after the opening quote, hence the step above.
        appendChild(container, new String(parseStringBody()), name);
    } else if (c == '-' || isDigit(c)) {
        appendChild(container, new Number(parseNumber()), name);
    } else if (c == '[' || c == '{') {
        // Bounds the recursion, and so the call stack. The top value has depth 0, so exactly
        // kMaxNestingDepth nested containers are accepted.
        if (depth >= kMaxNestingDepth) throw JsonError("nesting too deep");
        if (c == '[') {
            parseArray(container, name, depth);
        } else {
            parseObject(container, name, depth);
        }
    } else {
        parseLiteral(container, name);
    }
    skipBlanks();
}

// Matching is case-sensitive, and strncmp stops at the terminating zero, so a short text is not
// read past its end. Empty text also arrives here and throws.
void JsonParser::parseLiteral(Value& container, const std::string& name) {
    if (std::strncmp(m_p, "true", 4) == 0) {
        m_p += 4;
        appendChild(container, new Boolean(true), name);
    } else if (std::strncmp(m_p, "false", 5) == 0) {
        m_p += 5;
        appendChild(container, new Boolean(false), name);
    } else if (std::strncmp(m_p, "null", 4) == 0) {
        m_p += 4;
        appendChild(container, new Null(), name);
    } else {
        throw JsonError("unexpected character");
    }
}

void JsonParser::parseArray(Value& container, const std::string& name, int depth) {
    ++m_p;
    auto* array = new Array();
    appendChild(container, array, name);
    skipBlanks();
    if (*m_p == ']') {
        ++m_p;
        return;
    }
    for (;;) {
        // A value is required after each comma: in [1,] the closing bracket reaches parseLiteral,
        // which throws.
        parseValue(*array, std::string(), depth + 1);
        skipBlanks();
        if (*m_p == ',') {
            ++m_p;
        } else if (*m_p == ']') {
            ++m_p;
            return;
        } else {
            throw JsonError("expected ']' or ',' after array element");
        }
    }
}

void JsonParser::parseObject(Value& container, const std::string& name, int depth) {
    ++m_p;
    auto* object = new Object();
    appendChild(container, object, name);
    skipBlanks();
    if (*m_p == '}') {
        ++m_p;
        return;
    }
    for (;;) {
        skipBlanks();
        // Whatever stands where the opening quote belongs is taken as the quote; the end of the
        // text is never stepped over.
        if (*m_p) ++m_p;
        std::string memberName = parseStringBody();
        skipBlanks();
        if (*m_p != ':') throw JsonError("expected ':' before object value");
        ++m_p;
        parseValue(*object, memberName, depth + 1);
        skipBlanks();
        if (*m_p == ',') {
            ++m_p;
        } else if (*m_p == '}') {
            ++m_p;
            return;
        } else {
            throw JsonError("expected '}' or ',' after object element");
        }
    }
}

// Reads exactly four hex digits, highest first, so 00e9 gives 0xE9.
unsigned JsonParser::readHex4() {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = hexValue(*m_p);
        if (digit < 0) throw JsonError("bad escaped character");
        value = (value << 4) | static_cast<unsigned>(digit);
        ++m_p;
    }
    return value;
}

// Reads from just after the opening quote to the closing quote. An unterminated string, or one
// whose text ends right after a backslash, ends with the text.
std::string JsonParser::parseStringBody() {
    std::string out;
    for (;;) {
        char c = *m_p;
        if (c == '\0') return out;
        ++m_p;
        if (c == '"') return out;
        if (c != '\\') {
            out += c;
            continue;
        }
        char e = *m_p;
        if (e == '\0') return out;
        ++m_p;
        switch (e) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t cp = readHex4();
                // Refuses a zero character, and a low surrogate that has no high one before it.
                if (cp == 0 || (cp >= 0xDC00 && cp <= 0xDFFF)) throw JsonError("bad unicode character");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // The second character is looked at only when the first is a backslash, so
                    // this check cannot read beyond the terminating zero.
                    if (m_p[0] != '\\' || m_p[1] != 'u')
                        throw JsonError("expected second unicode surrogate part");
                    m_p += 2;
                    uint32_t low = readHex4();
                    // Each half supplies ten bits. D83D and DE00 give 0xF400 | 0x200 = 0xF600, and
                    // adding 0x10000 makes 0x1F600.
                    cp = (((cp & 0x3FF) << 10) | (low & 0x3FF)) + 0x10000;
                }
                appendUtf8(out, cp);
                break;
            }
            // An escaped quote, backslash or slash stands for itself, as does any other character
            // not listed above.
            default:
                out += e;
        }
    }
}

// Collects all digits into one whole mantissa and applies the decimal point and exponent together
// at the end. For -1.25e1 the mantissa is 125 with two fraction digits, the power is 1 - 2 = -1,
// and 125 / 10 negated gives -12.5.
double JsonParser::parseNumber() {
    bool negative = false;
    if (*m_p == '-') {
        negative = true;
        ++m_p;
    }
    double mantissa = 0;
    if (*m_p == '0') {
        ++m_p;
        if (isDigit(*m_p)) throw JsonError("leading zeros are not allowed");
    } else {
        while (isDigit(*m_p)) mantissa = mantissa * 10 + (*m_p++ - '0');
    }
    int64_t fractionDigits = 0;
    if (*m_p == '.') {
        ++m_p;
        if (!isDigit(*m_p)) throw JsonError("expected digit after '.'");
        while (isDigit(*m_p)) {
            mantissa = mantissa * 10 + (*m_p++ - '0');
            ++fractionDigits;
        }
    }
    int64_t exponent = 0;
    if (*m_p == 'e' || *m_p == 'E') {
        ++m_p;
        bool negativeExponent = false;
        if (*m_p == '+' || *m_p == '-') negativeExponent = *m_p++ == '-';
        if (!isDigit(*m_p)) throw JsonError("expected digit after 'e' or 'E'");
        while (isDigit(*m_p)) {
            // Past the cap, digits are still consumed but no longer counted, so the exponent stays
            // below 1000000 however long the text is.
            if (exponent < kMaxExponent) exponent = exponent * 10 + (*m_p - '0');
            ++m_p;
        }
        if (negativeExponent) exponent = -exponent;
    }
    int64_t power = exponent - fractionDigits;
    double result = mantissa;
    if (power > 0) {
        result *= powerOfTen(static_cast<uint64_t>(power));
    } else if (power < 0) {
        // Divides by a positive power because small powers of ten are exact in a double, while 0.1
        // is not.
        result /= powerOfTen(static_cast<uint64_t>(-power));
    }
    return negative ? -result : result;
}

}  // namespace lkjson
