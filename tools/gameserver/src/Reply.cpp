/*
 * Builds the answers that calls return, as JSON text or as raw bytes with headers. Names and text
 * values pass through JsonString for escaping, while SetRaw takes its value as it stands, so its
 * caller must supply valid JSON. Refusals keep status 200; the client reads the outcome from the
 * body or headers.
 */
#include "Reply.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace gameserver {

std::string JsonString(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

Reply Reply::Error(ReplyKind kind, const std::string& name) {
    Reply reply;
    // A blob call's body is raw bytes, so its error goes into a header and the body stays empty.
    if (kind == ReplyKind::HeaderBlob) {
        reply.contentType = "application/octet-stream";
        reply.headers.emplace_back("error_code", name);
        return reply;
    }
    reply.body = "{\"success\":false,\"error_code\":" + JsonString(name) + "}";
    return reply;
}

Reply Reply::Validation(const char* field, const char* word) {
    Reply reply;
    reply.body = std::string("{\"success\":false,\"error_code\":\"validation\",\"error_details\":{") +
                 JsonString(field) + ":[" + JsonString(word) + "]}}";
    return reply;
}

Reply Reply::Blob(std::string data, long long revision) {
    Reply reply;
    reply.contentType = "application/octet-stream";
    reply.body = std::move(data);
    reply.headers.emplace_back("blob-revision", std::to_string(revision));
    // The client tells a body cut on its way from a whole one by this length.
    reply.headers.emplace_back("blob-size", std::to_string(reply.body.size()));
    return reply;
}

Envelope& Envelope::Set(const char* name, long long value) {
    return SetRaw(name, std::to_string(value));
}

Envelope& Envelope::Set(const char* name, const std::string& value) {
    return SetRaw(name, JsonString(value));
}

Envelope& Envelope::SetRaw(const char* name, const std::string& json) {
    // Members are written in the order they were set; a name set twice appears twice.
    _members.emplace_back(name, json);
    return *this;
}

Reply Envelope::ToReply() const {
    Reply reply;
    reply.body = "{\"success\":true";
    for (const auto& [name, json] : _members) reply.body += "," + JsonString(name) + ":" + json;
    reply.body += "}";
    return reply;
}

}  // namespace gameserver
