#include "XCall.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstdlib>

#include "base/JsonReader.h"

namespace {

using XCallWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void writeXCallText(XCallWriter& writer, const std::string& text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

bool isXCallInteger(const std::string& text) {
    if (text.empty() || text.size() > 20) return false;
    const size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    errno = 0;
    if (start == 1) {
        std::strtoll(text.c_str(), nullptr, 10);
    } else {
        std::strtoull(text.c_str(), nullptr, 10);
    }
    return errno == 0;
}

void writeXCallPlain(XCallWriter& writer, const std::string& value) {
    if (value == "true" || value == "false") {
        writer.Bool(value == "true");
    } else if (value[0] == '-') {
        writer.Int64(std::strtoll(value.c_str(), nullptr, 10));
    } else {
        writer.Uint64(std::strtoull(value.c_str(), nullptr, 10));
    }
}

void writeXCallPairs(XCallWriter& writer, const std::vector<std::pair<std::string, std::string>>& pairs) {
    writer.StartArray();
    for (const auto& [key, value] : pairs) {
        writeXCallText(writer, key);
        writeXCallText(writer, value);
    }
    writer.EndArray();
}

// Key and value texts in turn; false when the array is not that.
bool readXCallPairs(const rapidjson::Value& array, std::vector<std::pair<std::string, std::string>>& pairs) {
    if (!array.IsArray() || array.Size() % 2 != 0) return false;
    for (rapidjson::SizeType i = 0; i < array.Size(); i += 2) {
        if (!array[i].IsString() || !array[i + 1].IsString()) return false;
        pairs.emplace_back(std::string(array[i].GetString(), array[i].GetStringLength()),
                           std::string(array[i + 1].GetString(), array[i + 1].GetStringLength()));
    }
    return true;
}

}  // namespace

XCall::XCall(std::string method, bool addPlayerId) : _method(std::move(method)), _addPlayerId(addPlayerId) {}

void XCall::AddArg(const std::string& key, const std::string& value) {
    _textArgs.emplace_back(key, value);
}

void XCall::AddArgNonStr(const std::string& key, const std::string& value) {
    if (value != "true" && value != "false" && !isXCallInteger(value)) return;
    _plainArgs[key] = value;
}

const std::string* XCall::FindArg(const std::string& key) const {
    for (const auto& [name, value] : _textArgs) {
        if (name == key) return &value;
    }
    return nullptr;
}

void XCall::Concat(std::string& out) const {
    rapidjson::StringBuffer buffer;
    XCallWriter writer(buffer);
    writer.StartObject();
    writer.Key("method");
    writeXCallText(writer, _method);
    writer.Key("args");
    writer.StartObject();
    for (const auto& [key, value] : _textArgs) {
        writeXCallText(writer, key);
        writeXCallText(writer, value);
    }
    for (const auto& [key, value] : _plainArgs) {
        writeXCallText(writer, key);
        writeXCallPlain(writer, value);
    }
    writer.EndObject();
    writer.EndObject();
    out.append(buffer.GetString(), buffer.GetSize());
}

std::string XCall::Serialize() const {
    rapidjson::StringBuffer buffer;
    XCallWriter writer(buffer);
    writer.StartObject();
    writer.Key("m");
    writeXCallText(writer, _method);
    writer.Key("x");
    writer.Bool(_addPlayerId);
    writer.Key("t");
    writeXCallPairs(writer, _textArgs);
    writer.Key("p");
    writeXCallPairs(writer, {_plainArgs.begin(), _plainArgs.end()});
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::optional<XCall> XCall::Parse(const std::string& bytes) {
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(bytes, document) || !document.IsObject()) return std::nullopt;
    const auto method = document.FindMember("m");
    const auto flag = document.FindMember("x");
    const auto texts = document.FindMember("t");
    const auto plains = document.FindMember("p");
    if (method == document.MemberEnd() || !method->value.IsString() || flag == document.MemberEnd() ||
        !flag->value.IsBool() || texts == document.MemberEnd() || plains == document.MemberEnd()) {
        return std::nullopt;
    }
    XCall call(std::string(method->value.GetString(), method->value.GetStringLength()),
               flag->value.GetBool());
    std::vector<std::pair<std::string, std::string>> plainPairs;
    if (!readXCallPairs(texts->value, call._textArgs) || !readXCallPairs(plains->value, plainPairs))
        return std::nullopt;
    for (const auto& [key, value] : plainPairs) call.AddArgNonStr(key, value);
    return call;
}
