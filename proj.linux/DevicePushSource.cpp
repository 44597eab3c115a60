/*
 * Asks the game server for a device's pushes and turns the reply into the form the Linux
 * notification service takes. Make returns a function that starts one server call with a
 * heap-allocated callback; when the reply comes, the callback checks and converts it, then passes
 * it to the service's completion. A failed or non-object reply still completes, with false, no
 * pushes and a badge of 0.
 */
#include "DevicePushSource.h"

#include <string>
#include <vector>

#include "YondelServer.h"
#include "YondelServerOp.h"

namespace {

using Service = cocos2d::RemoteNotificationServiceLinux;

std::string TextOf(const rapidjson::Value& object, const char* name) {
    const auto found = object.FindMember(name);
    if (found == object.MemberEnd() || !found->value.IsString()) return "";
    // Built with its length, so text holding a zero character is kept whole.
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

// The pushes of a reply, skipping malformed entries.
std::vector<Service::Push> PushesOf(const rapidjson::Value& reply) {
    std::vector<Service::Push> pushes;
    const auto list = reply.FindMember("pushes");
    if (list == reply.MemberEnd() || !list->value.IsArray()) return pushes;
    for (const auto& entry : list->value.GetArray()) {
        // An entry needs an integer id and badge to be kept, while a missing name or alert only
        // becomes an empty string.
        if (!entry.IsObject() || !entry.HasMember("id") || !entry["id"].IsInt64()) continue;
        if (!entry.HasMember("badge") || !entry["badge"].IsInt()) continue;
        Service::Push push;
        push.id = entry["id"].GetInt64();
        push.payload = {{"name", TextOf(entry, "name")},
                        {"alert", TextOf(entry, "alert")},
                        {"badge", std::to_string(entry["badge"].GetInt())}};
        pushes.push_back(std::move(push));
    }
    return pushes;
}

// One fetch in flight: hands the reply to the service's completion and deletes itself.
class PushFetch : public IRequestCallBack {
public:
    explicit PushFetch(Service::FetchDone done) : _done(std::move(done)) {}

    void Callback(YondelServerOp* op, const void*) override {
        const rapidjson::Value& reply = op->reply;
        const bool ok = op->result == 1 && reply.IsObject();
        const int badge =
            ok && reply.HasMember("badge") && reply["badge"].IsInt() ? reply["badge"].GetInt() : 0;
        _done(ok, ok ? PushesOf(reply) : std::vector<Service::Push>(), badge);
        // Make created this object with new and keeps no pointer to it; the completion runs first
        // because _done dies here.
        delete this;
    }

private:
    Service::FetchDone _done;
};

}  // namespace

Service::Fetch DevicePushSource::Make() {
    return [](const std::string& token, long long after, Service::FetchDone done) {
        YondelServer::FetchDevicePushes(token.c_str(), after, new PushFetch(std::move(done)), nullptr);
    };
}
