/*
 * Collects the arguments of one API call and turns them into JSON, remembering the byte offset
 * where further arguments can be spliced in later. AddArg and AddArgNonStr fill two containers,
 * ToQueued writes both out with the result of the limit check, and AppendWithArgs works on that
 * result alone, without an XCall object. Bare values are checked on entry, so the writing step
 * converts them without error handling.
 */
#include "XCall.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstdlib>

#include "tracking/TrackingLimits.h"

namespace {

using XCallWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void writeXCallText(XCallWriter& writer, const std::string& text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

bool isXCallInteger(const std::string& text) {
    // Twenty characters is the longest 64-bit value either way: 18446744073709551615, or
    // -9223372036854775808 with its sign. A lone "-" is refused below.
    if (text.empty() || text.size() > 20) return false;
    const size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    // The conversions never set errno back to zero themselves. 18446744073709551616 also has 20
    // digits, but leaves ERANGE here.
    errno = 0;
    if (start == 1) {
        std::strtoll(text.c_str(), nullptr, 10);
    } else {
        std::strtoull(text.c_str(), nullptr, 10);
    }
    return errno == 0;
}

// Relies on the filter in AddArgNonStr: the value is not empty and in range. Numbers are written
// from their value, so "007" goes out as 7.
void writeXCallPlain(XCallWriter& writer, const std::string& value) {
    if (value == "true" || value == "false") {
        writer.Bool(value == "true");
    } else if (value[0] == '-') {
        writer.Int64(std::strtoll(value.c_str(), nullptr, 10));
    } else {
        writer.Uint64(std::strtoull(value.c_str(), nullptr, 10));
    }
}

}  // namespace

XCall::XCall(std::string method, bool addPlayerId) : _method(std::move(method)), _addPlayerId(addPlayerId) {
    // Room for the arguments of any reporting operation, added one at a time.
    _textArgs.reserve(kUsualArgs);
}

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
    out += ToQueued().json;
}

XCall::Queued XCall::ToQueued() const {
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
    // The writer puts a comma only before the next key, so the offset lies right behind the last
    // text. For method "M" with text a=1 and bare n=5 it is 29, at the comma before "n"; without
    // texts it is 22, right behind the brace.
    const size_t sendArgsAt = buffer.GetSize();
    for (const auto& [key, value] : _plainArgs) {
        writeXCallText(writer, key);
        writeXCallPlain(writer, value);
    }
    writer.EndObject();
    writer.EndObject();
    return Queued{std::string(buffer.GetString(), buffer.GetSize()), sendArgsAt, _addPlayerId,
                  IsWithinLimits()};
}

bool XCall::IsWithinLimits() const {
    if (_textArgs.size() + _plainArgs.size() + kSendTimeArgs > TrackingLimits::kMaxArgs) return false;
    for (const auto& [key, value] : _textArgs) {
        if (key.size() > TrackingLimits::kMaxTextBytes || value.size() > TrackingLimits::kMaxTextBytes)
            return false;
    }
    for (const auto& [key, value] : _plainArgs) {
        if (key.size() > TrackingLimits::kMaxTextBytes) return false;
    }
    return true;
}

bool XCall::AppendWithArgs(std::string& out, const Queued& call, const std::string& members) {
    const std::string& json = call.json;
    const size_t at = call.sendArgsAt;
    // The offset follows the opening of "args" or a text value, and is followed by a bare value's
    // key, the comma before it, or the closing of "args".
    if (at == 0 || at >= json.size() || (json[at - 1] != '{' && json[at - 1] != '"')) return false;
    if (json[at] != '"' && json[at] != ',' && json[at] != '}') return false;
    out.append(json, 0, at);
    // A text before needs a comma in front of the members, a key directly after needs one behind
    // them; a stored comma or closing brace serves as it is. The members must therefore not be
    // empty.
    if (json[at - 1] != '{') out += ',';
    out += members;
    if (json[at] == '"') out += ',';
    out.append(json, at, std::string::npos);
    return true;
}
