#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <string>
#include <vector>

// The pieces the server calls put into their URLs and bodies. Every outside text goes into a URL
// percent-escaped, so that no name, reason or id can add, end or replace a parameter.
namespace ServerCallText {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Percent-escaped; a null text is the empty text.
std::string Escaped(const char* text);
std::string Escaped(const std::string& text);
// The session id, the selected locale and the OS name, escaped.
std::string SessionID();
std::string Locale();
std::string OS();
int AppVersion();
// A compact JSON body (no white space), written by the function.
std::vector<unsigned char> Json(const std::function<void(JsonWriter&)>& write);
void WriteString(JsonWriter& writer, const char* key, const std::string& value);
void WriteIds(JsonWriter& writer, const char* key, const std::vector<uint64_t>& ids);

// Creates the operation and starts it; the operation deletes itself after its reply.
template <class Op, class... Args>
int Start(Args... args) {
    auto* op = new Op(args...);
    return op->Execute();
}

}  // namespace ServerCallText
