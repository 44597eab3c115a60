#include "base/JsonReader.h"

#include <cstdint>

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
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return _document.RawNumber(text, length, copy);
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
        // Numbers are read exactly, so that a number written in its shortest form reads back as the
        // same value.
        _result = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(input, handler);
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
