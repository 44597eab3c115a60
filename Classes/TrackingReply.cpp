/*
 * Reads three kinds of JSON reply into plain values. The registration and token readers share one
 * path: parse the body, step down to the "data" object of the first call, then check each member's
 * type before taking its value. The batch reader looks only at the outer shape.
 */
#include "TrackingReply.h"

#include <rapidjson/document.h>

#include <utility>

#include "base/JsonReader.h"

namespace {

// The "data" object of the first call of a reply, or null when the reply does not read.
const rapidjson::Value* trackingReplyData(const rapidjson::Document& reply) {
    // Each level's type is checked before it is searched or indexed, because RapidJSON asserts on
    // a value of the wrong type.
    if (!reply.IsObject()) return nullptr;
    const auto calls = reply.FindMember("calls");
    if (calls == reply.MemberEnd() || !calls->value.IsArray() || calls->value.Empty()) return nullptr;
    const rapidjson::Value& first = calls->value[0];
    if (!first.IsObject()) return nullptr;
    const auto data = first.FindMember("data");
    return data != first.MemberEnd() && data->value.IsObject() ? &data->value : nullptr;
}

// The returned pointer leads into the parsed document and is good only while that document lives,
// so the readers copy texts out before returning.
const rapidjson::Value* trackingReplyMember(const rapidjson::Value& data, const char* name) {
    const auto found = data.FindMember(name);
    return found != data.MemberEnd() ? &found->value : nullptr;
}

}  // namespace

std::optional<TrackingReply::Registration> TrackingReply::ReadRegistration(const std::string& body) {
    rapidjson::Document reply;
    if (!cocos2d::JsonReader::parse(body, reply)) return std::nullopt;
    const rapidjson::Value* data = trackingReplyData(reply);
    if (data == nullptr) return std::nullopt;
    const rapidjson::Value* xid = trackingReplyMember(*data, "xid");
    const rapidjson::Value* userId = trackingReplyMember(*data, "userId");
    // An id of 0 is refused like a missing one. A userId of 127 bytes passes and one of 128 fails
    // the whole reply.
    if (xid == nullptr || !xid->IsUint64() || xid->GetUint64() == 0 || userId == nullptr ||
        !userId->IsString() || userId->GetStringLength() == 0 ||
        userId->GetStringLength() > kMaxUserIdLength) {
        return std::nullopt;
    }
    return Registration{xid->GetUint64(), std::string(userId->GetString(), userId->GetStringLength())};
}

std::optional<TrackingReply::Token> TrackingReply::ReadToken(const std::string& body) {
    rapidjson::Document reply;
    if (!cocos2d::JsonReader::parse(body, reply)) return std::nullopt;
    const rapidjson::Value* data = trackingReplyData(reply);
    if (data == nullptr) return std::nullopt;
    const rapidjson::Value* token = trackingReplyMember(*data, "token");
    const rapidjson::Value* expires = trackingReplyMember(*data, "expires");
    if (token == nullptr || !token->IsString() || token->GetStringLength() == 0) return std::nullopt;
    // A missing "expires" is accepted and leaves the field empty, but one that is present and not
    // an unsigned integer, such as -1 or null, refuses the token as well.
    if (expires != nullptr && !expires->IsUint64()) return std::nullopt;
    Token read{std::string(token->GetString(), token->GetStringLength()), std::nullopt};
    if (expires != nullptr) read.expires = expires->GetUint64();
    return read;
}

// Unlike the other two readers, this one accepts an empty "calls" array and does not look at its
// elements.
bool TrackingReply::ReadBatch(const std::string& body) {
    rapidjson::Document reply;
    if (!cocos2d::JsonReader::parse(body, reply) || !reply.IsObject()) return false;
    const auto calls = std::as_const(reply).FindMember("calls");
    return calls != std::as_const(reply).MemberEnd() && calls->value.IsArray();
}
