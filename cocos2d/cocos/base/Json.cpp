/*
 * Parses JSON text by recursive descent into a tree of Json nodes and frees such trees.
 * Json_create makes the root and calls parseValue, which picks a reader by the first character;
 * arrays and objects call back into it for their children. Each reader returns the position after
 * what it consumed, or null on failure, and the null travels up to Json_create, which disposes the
 * partial tree. Nodes and strings are taken and returned through the replaceable allocation
 * functions, which are shared by the whole process.
 */
#include "base/Json.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

NS_CC_BEGIN

namespace {

// Plain globals without a lock. Whatever freeFunc points to must be able to free blocks from the
// allocator in use when they were made, including those of trees still alive.
void* (*mallocFunc)(size_t) = malloc;
void* (*debugMallocFunc)(size_t, const char*, int) = nullptr;
void (*freeFunc)(void*) = free;

// Nesting deeper than this is refused: every level costs a native stack frame, and no document
// this reader serves comes close.
constexpr int kMaxDepth = 512;

// A macro, so that file and line are those of the place of use, which a debug allocator then
// receives.
#define JSON_MALLOC(size) _malloc((size), __FILE__, __LINE__)
#define JSON_CALLOC(num, size) _calloc((num), (size), __FILE__, __LINE__)

// State of one parse, made afresh by each Json_create call.
struct Parser {
    int depth = 0;
};

// Steps over spaces and control characters. Null passes through, so callers can wrap a parse call
// in it and test once for failure. The unsigned cast keeps UTF-8 bytes from 0x80 up from counting
// as negative, and so as white space, where char is signed.
const char* skip(const char* in) {
    while (in && *in && static_cast<unsigned char>(*in) <= 32) ++in;
    return in;
}

// The zeroed node has null links and strings, so it can be disposed at any stage of its parse.
Json* newItem() {
    return static_cast<Json*>(JSON_CALLOC(1, sizeof(Json)));
}

const char* parseValue(Parser& parser, Json* item, const char* value);

// Reads exactly four hex digits, each shifting the earlier ones up by four bits: "00e9" gives
// 0xE9. Stops at the first other character, the terminator included, so it never reads past the
// end of the text; out is written only on success.
int hexDigits4(const char* p, unsigned* out) {
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        v <<= 4;
        if (c >= '0' && c <= '9') {
            v |= static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            v |= static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            v |= static_cast<unsigned>(c - 'A' + 10);
        } else {
            return 0;
        }
    }
    *out = v;
    return 1;
}

// Writes one to four bytes, with no terminator, and returns the position after them. 0xE9 falls in
// the two-byte range and becomes C3 A9.
char* appendUtf8(char* out, unsigned codePoint) {
    if (codePoint < 0x80) {
        *out++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// After "\u": reads one code point (a surrogate pair counts as one) and writes it as UTF-8.
// \u0000, lone low surrogates and unpaired high surrogates write nothing. Returns the position
// after the escape.
const char* parseUnicodeEscape(const char* ptr, char** out) {
    unsigned first = 0;
    if (!hexDigits4(ptr, &first)) return ptr;
    ptr += 4;
    if (first == 0 || (first >= 0xDC00 && first <= 0xDFFF)) return ptr;
    unsigned codePoint = first;
    if (first >= 0xD800 && first <= 0xDBFF) {
        unsigned second = 0;
        if (ptr[0] != '\\' || ptr[1] != 'u' || !hexDigits4(ptr + 2, &second)) return ptr;
        if (second < 0xDC00 || second > 0xDFFF) return ptr;
        ptr += 6;
        // Each half carries ten bits: D83D and DE00 give 0x3D << 10 | 0x200 = 0xF600, and adding
        // 0x10000 makes 0x1F600.
        codePoint = 0x10000 + (((first & 0x3FF) << 10) | (second & 0x3FF));
    }
    *out = appendUtf8(*out, codePoint);
    return ptr;
}

// Works in two passes: the first measures the raw text to size the buffer, the second copies it
// and decodes the escapes. The opening quote is at str.
const char* parseString(Json* item, const char* str) {
    const char* ptr = str + 1;
    size_t length = 0;
    // Every escape shrinks or keeps the text's length, so its raw length bounds the output.
    while (*ptr && *ptr != '"') {
        // Skips the backslash so that an escaped quote does not end the string; the pair counts as
        // one character.
        if (*ptr == '\\' && ptr[1]) ++ptr;
        ++ptr;
        ++length;
    }
    char* out = static_cast<char*>(JSON_MALLOC(length + 1));
    if (!out) return nullptr;
    // The node owns the buffer from here on, so disposing the tree frees it.
    item->valueString = out;
    ptr = str + 1;
    while (*ptr && *ptr != '"') {
        if (*ptr != '\\') {
            *out++ = *ptr++;
            continue;
        }
        ++ptr;
        switch (*ptr) {
            case 'b':
                *out++ = '\b';
                break;
            case 'f':
                *out++ = '\f';
                break;
            case 'n':
                *out++ = '\n';
                break;
            case 'r':
                *out++ = '\r';
                break;
            case 't':
                *out++ = '\t';
                break;
            case 'u':
                // One back, because the shared step below moves on by one. When the digits are bad
                // this lands on the 'u', so the characters after it are copied as ordinary text.
                ptr = parseUnicodeEscape(ptr + 1, &out) - 1;
                break;
            // The text ends right after a backslash; the loop condition then stops without
            // stepping past the terminator.
            case '\0':
                continue;
            // Covers the quote, the backslash and the slash; any other escaped character also
            // stands for itself.
            default:
                *out++ = *ptr;
                break;
        }
        ++ptr;
    }
    *out = '\0';
    if (*ptr == '"') ++ptr;
    item->type = Json_String;
    return ptr;
}

// Casting a float outside int's range is undefined, so such values are clamped first. The upper
// bound is 2^31 because INT_MAX has no exact float; 3.9 gives 3 and 1e10 gives INT_MAX.
int truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value < -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

const char* parseNumber(Json* item, const char* num) {
    char* end = nullptr;
    const float value = strtof(num, &end);
    if (end == num) return nullptr;
    item->valueFloat = value;
    item->valueInt = truncateToInt(value);
    item->type = Json_Number;
    return end;
}

const char* parseArray(Parser& parser, Json* item, const char* value) {
    item->type = Json_Array;
    value = skip(value + 1);
    if (*value == ']') return value + 1;
    Json* child = newItem();
    // Linked before it is parsed, so that a failure inside the child still leaves it reachable for
    // Json_dispose.
    item->child = child;
    if (!child) return nullptr;
    value = skip(parseValue(parser, child, skip(value)));
    if (!value) return nullptr;
    item->size = 1;
    while (*value == ',') {
        Json* next = newItem();
        if (!next) return nullptr;
        child->next = next;
        child = next;
        // A value must follow each comma: in "[1,]" parseValue meets the bracket and fails.
        value = skip(parseValue(parser, child, skip(value + 1)));
        if (!value) return nullptr;
        ++item->size;
    }
    return *value == ']' ? value + 1 : nullptr;
}

// Parses key, colon and value into one node, for parseObject.
const char* parseMember(Parser& parser, Json* child, const char* value) {
    if (*value != '"') return nullptr;
    value = skip(parseString(child, value));
    if (!value) return nullptr;
    // The key was read as if it were the node's value; moving it to name frees valueString for the
    // real value, and parseValue then sets the type anew.
    child->name = child->valueString;
    child->valueString = nullptr;
    if (*value != ':') return nullptr;
    return skip(parseValue(parser, child, skip(value + 1)));
}

const char* parseObject(Parser& parser, Json* item, const char* value) {
    item->type = Json_Object;
    value = skip(value + 1);
    if (*value == '}') return value + 1;
    Json* child = newItem();
    item->child = child;
    if (!child) return nullptr;
    value = parseMember(parser, child, skip(value));
    if (!value) return nullptr;
    item->size = 1;
    while (*value == ',') {
        Json* next = newItem();
        if (!next) return nullptr;
        child->next = next;
        child = next;
        value = parseMember(parser, child, skip(value + 1));
        if (!value) return nullptr;
        ++item->size;
    }
    return *value == '}' ? value + 1 : nullptr;
}

const char* parseValue(Parser& parser, Json* item, const char* value) {
    if (!value) return nullptr;
    switch (*value) {
        case 'n':
            // strncmp stops at the terminator, so a text cut short is refused without reading
            // beyond it.
            if (strncmp(value + 1, "ull", 3) != 0) return nullptr;
            item->type = Json_NULL;
            return value + 4;
        case 'f':
            if (strncmp(value + 1, "alse", 4) != 0) return nullptr;
            item->type = Json_False;
            return value + 5;
        case 't':
            if (strncmp(value + 1, "rue", 3) != 0) return nullptr;
            item->type = Json_True;
            item->valueInt = 1;
            return value + 4;
        case '"':
            return parseString(item, value);
        case '[':
        case '{': {
            // Arrays and objects share the count: 512 may be open at once, and the next one fails
            // the parse.
            if (parser.depth >= kMaxDepth) return nullptr;
            ++parser.depth;
            const char* end =
                *value == '[' ? parseArray(parser, item, value) : parseObject(parser, item, value);
            --parser.depth;
            return end;
        }
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return parseNumber(item, value);
        default:
            return nullptr;
    }
}

}  // namespace

void* _malloc(size_t size, const char* file, int line) {
    // The debug allocator, while set, takes precedence over the plain one.
    if (debugMallocFunc) return debugMallocFunc(size, file, line);
    return mallocFunc(size);
}

void* _calloc(size_t num, size_t size, const char* file, int line) {
    // Refuses a product that would wrap around and yield a block smaller than asked for.
    if (size != 0 && num > SIZE_MAX / size) return nullptr;
    void* ptr = _malloc(num * size, file, line);
    if (ptr) memset(ptr, 0, num * size);
    return ptr;
}

void _free(void* ptr) {
    freeFunc(ptr);
}

void _setMalloc(void* (*malloc)(size_t size)) {
    mallocFunc = malloc;
}

void _setDebugMalloc(void* (*malloc)(size_t size, const char* file, int line)) {
    debugMallocFunc = malloc;
}

void _setFree(void (*free)(void* ptr)) {
    freeFunc = free;
}

Json* Json_create(const char* value) {
    if (!value) return nullptr;
    Json* root = newItem();
    if (!root) return nullptr;
    Parser parser;
    if (!parseValue(parser, root, skip(value))) {
        Json_dispose(root);
        return nullptr;
    }
    return root;
}

// Recurses only into children, so stack use follows the nesting, which the parser limits; siblings
// are handled by the loop, however long the list. The next link is read before its node is freed.
void Json_dispose(Json* json) {
    while (json) {
        Json* next = json->next;
        if (json->child) Json_dispose(json->child);
        if (json->valueString) _free(const_cast<char*>(json->valueString));
        if (json->name) _free(const_cast<char*>(json->name));
        _free(json);
        json = next;
    }
}

NS_CC_END
