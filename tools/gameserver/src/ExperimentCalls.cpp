/*
 * Answers a GET carrying one JSON call with the variants of the experiments it names. Answer
 * checks the version, parses the payload and lets ReadRequest pull out the token and names; it
 * then compares the token and builds the reply from the variant map. A malformed request gets
 * status 400 with the name of the failing part, a refused token 403. One mutex guards the token
 * and the map, so both can be changed while requests are being answered.
 */
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "ExperimentService.h"
#include "GameServer.h"
#include "base/JsonReader.h"

namespace gameserver {

const char kExperimentsPath[] = "tracking/";

namespace {

const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

Reply Refused(int status, const std::string& error) {
    return Reply{status, "application/json", "{\"error\":" + JsonString(error) + "}", {}};
}

// The names asked for, or an error naming the part of the request that is wrong.
const char* ReadRequest(const rapidjson::Value& root, std::string& token, std::vector<std::string>& names) {
    const rapidjson::Value* calls = Member(root, "calls");
    // Exactly one call is accepted, matching the single entry Answer writes into the reply's
    // "calls".
    if (calls == nullptr || !calls->IsArray() || calls->Size() != 1) return "calls";
    const rapidjson::Value& call = (*calls)[0];
    const rapidjson::Value* method = Member(call, "method");
    if (method == nullptr || !method->IsString() ||
        std::string(method->GetString()) != "Experiment.logAndGetMultiWithVariantName") {
        return "method";
    }
    const rapidjson::Value* args = Member(call, "args");
    if (args == nullptr || !args->IsObject()) return "args";
    // The ids must be non-negative JSON integers, so "12" in quotes is refused; their values are
    // not used further. The returned id points to a string literal and stays valid after the loop.
    for (const char* id : {"clientId", "snId", "xid"}) {
        const rapidjson::Value* value = Member(*args, id);
        if (value == nullptr || !value->IsUint64()) return id;
    }
    const rapidjson::Value* experiments = Member(*args, "experiments");
    if (experiments == nullptr || !experiments->IsArray()) return "experiments";
    for (const auto& name : experiments->GetArray()) {
        if (!name.IsString()) return "experiments";
        // Names read before a later error stay in the vector, so the caller must ignore it unless
        // null is returned.
        names.emplace_back(name.GetString(), name.GetStringLength());
    }
    const rapidjson::Value* sent = Member(root, "token");
    if (sent == nullptr || !sent->IsString()) return "token";
    token.assign(sent->GetString(), sent->GetStringLength());
    return nullptr;
}

}  // namespace

void ExperimentService::SetVariant(const std::string& name, const std::string& json) {
    std::lock_guard<std::mutex> lock(_mutex);
    _variants[name] = json;
}

long long ExperimentService::VariantNumber(const std::string& name) {
    // The mutex is not recursive, so this must not be called while the lock is held, as it is in
    // the last part of Answer.
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _variants.find(name);
    if (found == _variants.end()) return 0;
    std::string text = found->second;
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    // Nine digits at most keep std::stoll from overflowing. "007" gives 7, while "-5", "1.5",
    // "true" and empty text give -1.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(text);
}

void ExperimentService::SetToken(const std::string& token) {
    std::lock_guard<std::mutex> lock(_mutex);
    _token = token;
}

Reply ExperimentService::Answer(const Call& call) {
    if (call.Param("version") != "1.2") return Refused(400, "version");
    const std::string payload = call.Param("payload");
    rapidjson::Document request;
    if (!cocos2d::JsonReader::parse(payload, request) || !request.IsObject()) return Refused(400, "payload");
    std::string token;
    std::vector<std::string> names;
    if (const char* error = ReadRequest(request, token, names)) return Refused(400, error);
    // Locked only after parsing, and held to the end so that the token check and all variants see
    // the same state.
    std::lock_guard<std::mutex> lock(_mutex);
    if (token.empty() || (!_token.empty() && token != _token)) return Refused(403, "token");
    std::string data;
    for (const std::string& name : names) {
        const auto found = _variants.find(name);
        const std::string variant = found != _variants.end() ? found->second : "0";
        // Skipped before the comma is added, so no stray comma appears: with a set to 3, b to
        // empty text and c unset, the data is "a":{"variant":3},"c":{"variant":0}.
        if (variant.empty()) continue;
        if (!data.empty()) data += ",";
        // The variant goes in unescaped, so text that is not valid JSON would break the whole
        // reply.
        data += JsonString(name) + ":{\"variant\":" + variant + "}";
    }
    return Reply{200, "application/json", "{\"calls\":[{\"data\":{" + data + "}}]}", {}};
}

void AddExperimentCalls(GameServer& server, ExperimentService& service) {
    // The invite coins the server pays follow the variants served here.
    server.SetExperiments(&service);
    server.AddCall(kExperimentsPath, Method::Get, Form::Open, ReplyKind::Json,
                   [&service](Call& call) { return service.Answer(call); });
}

}  // namespace gameserver
