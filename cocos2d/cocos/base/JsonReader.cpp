#include "base/JsonReader.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace cocos2d {

namespace {

// Hands the parser's events on to the document, and stops the parse at the first array or object
// that would nest deeper than the limit.
class DepthLimitedHandler {
public:
    explicit DepthLimitedHandler(rapidjson::Document& document) : _document(document) {}

    bool Null() { return _document.Null(); }
    bool Bool(bool value) { return _document.Bool(value); }
    bool Int(int value) { return _document.Int(value); }
    bool Uint(unsigned value) { return _document.Uint(value); }
    bool Int64(int64_t value) { return _document.Int64(value); }
    bool Uint64(uint64_t value) { return _document.Uint64(value); }
    bool Double(double value) { return _document.Double(value); }
    // Numbers arrive as their text and are converted here: a double is read exactly (the nearest
    // value), so that a number written in its shortest form reads back as the same value. The reader's
    // own exact mode is not used: some long zeros send it into a fault.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool /*copy*/) {
        const std::string number(text, length);
        if (number.find_first_of(".eE") == std::string::npos && wholeNumber(number)) return _wholeResult;
        errno = 0;
        char* end = nullptr;
        const double value = std::strtod(number.c_str(), &end);
        if (end != number.c_str() + number.size()) return false;
        // Too big for a double, as the reader itself refuses it.
        if (errno == ERANGE && std::isinf(value)) return false;
        return _document.Double(value);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return _document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return _document.Key(text, length, copy);
    }
    bool StartObject() { return enter() && _document.StartObject(); }
    bool EndObject(rapidjson::SizeType count) {
        --_depth;
        return _document.EndObject(count);
    }
    bool StartArray() { return enter() && _document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) {
        --_depth;
        return _document.EndArray(count);
    }

    bool tooDeep() const { return _tooDeep; }

private:
    // The kinds the reader gives whole numbers: 32-bit when they fit, else 64-bit; false (and a double
    // instead) beyond 64 bits.
    bool wholeNumber(const std::string& number) {
        const char* first = number.data();
        const char* last = first + number.size();
        if (number[0] == '-') {
            int64_t value = 0;
            const auto [end, error] = std::from_chars(first, last, value);
            if (error != std::errc() || end != last) return false;
            _wholeResult = value >= INT32_MIN ? _document.Int(static_cast<int>(value)) : _document.Int64(value);
            return true;
        }
        uint64_t value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last) return false;
        _wholeResult = value <= UINT32_MAX ? _document.Uint(static_cast<unsigned>(value)) : _document.Uint64(value);
        return true;
    }

    bool enter() {
        if (_depth >= JsonReader::kMaxDepth) {
            _tooDeep = true;
            return false;
        }
        ++_depth;
        return true;
    }

    rapidjson::Document& _document;
    unsigned _depth = 0;
    bool _tooDeep = false;
    bool _wholeResult = true;
};

// Runs the parser for Document::Populate, which builds the document from the events on success.
class Generator {
public:
    Generator(const char* text, size_t length) : _text(text), _length(length) {}

    bool operator()(rapidjson::Document& document) {
        rapidjson::MemoryStream bytes(_text, _length);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        DepthLimitedHandler handler(document);
        rapidjson::Reader reader;
        _result = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(input, handler);
        _tooDeep = handler.tooDeep();
        return succeeded();
    }

    bool succeeded() const { return !_result.IsError(); }

    std::string describeError() const {
        const std::string offset = std::to_string(_result.Offset());
        if (_tooDeep) {
            return "JSON nested deeper than " + std::to_string(JsonReader::kMaxDepth) + " levels at offset " +
                   offset;
        }
        return "invalid JSON at offset " + offset + ": " + rapidjson::GetParseError_En(_result.Code());
    }

private:
    const char* _text;
    size_t _length;
    rapidjson::ParseResult _result;
    bool _tooDeep = false;
};

}  // namespace

bool JsonReader::parse(const char* text, size_t length, rapidjson::Document& document, std::string* error) {
    Generator generator(text != nullptr ? text : "", text != nullptr ? length : 0);
    document.SetNull();
    document.Populate(generator);
    if (generator.succeeded()) return true;
    if (error != nullptr) *error = generator.describeError();
    return false;
}

bool JsonReader::parse(const std::string& text, rapidjson::Document& document, std::string* error) {
    return parse(text.data(), text.size(), document, error);
}

}  // namespace cocos2d
