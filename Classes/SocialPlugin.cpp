/*
 * Holds the plug-in and the listener in use, and gives the base class answers that refuse. Get
 * falls back to a plain SocialPlugin while none is installed, so its callers need no null check.
 * Each refusing request reports to the listener before it returns, so a caller waiting for an
 * answer still gets one. Without a listener the request does nothing.
 */
#include "SocialPlugin.h"

#include "base/JsonReader.h"

namespace {

SocialPlugin& RefusingPlugin() {
    static SocialPlugin plugin;
    return plugin;
}

// Returns a reference to the pointer itself, so Install can assign through it; null means that
// none is installed.
SocialPlugin*& InstalledPlugin() {
    static SocialPlugin* plugin = nullptr;
    return plugin;
}

SocialPluginListener*& RegisteredListener() {
    static SocialPluginListener* listener = nullptr;
    return listener;
}

std::string PluginText(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return "";
    const auto found = object.FindMember(name);
    // rapidjson's GetString may only be called on a string, so a number or null member reads as
    // empty text.
    if (found == object.MemberEnd() || !found->value.IsString()) return "";
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

// The result points into the parsed document and is valid only as long as that document lives.
const rapidjson::Value* PluginMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(name);
    return found != object.MemberEnd() ? &found->value : nullptr;
}

}  // namespace

SocialPlugin* SocialPlugin::Get() {
    return InstalledPlugin() != nullptr ? InstalledPlugin() : &RefusingPlugin();
}

void SocialPlugin::Install(SocialPlugin* plugin) {
    InstalledPlugin() = plugin;
}

void SocialPlugin::SetListener(SocialPluginListener* listener) {
    RegisteredListener() = listener;
}

SocialPluginListener* SocialPlugin::Listener() {
    return RegisteredListener();
}

void SocialPlugin::login(const std::vector<std::string>&) {
    if (Listener() != nullptr) Listener()->onLogin(false, "no social network");
}

void SocialPlugin::requestReadPermissions(const std::vector<std::string>&) {
    if (Listener() != nullptr) Listener()->onPermission(false, "no social network");
}

void SocialPlugin::requestPublishPermissions(const std::vector<std::string>&) {
    if (Listener() != nullptr) Listener()->onPermission(false, "no social network");
}

void SocialPlugin::api(const std::string&, const std::string&, const Parameters&, const std::string& tag) {
    // The tag goes back with the empty body, so the listener can tell which request got no reply.
    if (Listener() != nullptr) Listener()->onAPI(tag, "");
}

void SocialPlugin::share(const ShareContent&) {
    if (Listener() != nullptr) Listener()->onSharedFailed("no social network");
}

void SocialPlugin::dialog(const ShareContent&) {
    if (Listener() != nullptr) Listener()->onSharedFailed("no social network");
}

void SocialPlugin::appInvite(const std::string&, const std::string&) {
    if (Listener() != nullptr) Listener()->onInviteFriendsResult(false, "no social network");
}

void SocialPlugin::sendRequest(const std::vector<std::string>&, const std::string&, const std::string&) {
    if (Listener() != nullptr) Listener()->onInviteFriendsWithInviteIdsResult(false, "no social network");
}

std::vector<SocialPluginListener::InvitableRecord> SocialPlugin::readInvitableFriends(
    const std::string& json) {
    std::vector<SocialPluginListener::InvitableRecord> records;
    rapidjson::Document reply;
    if (!cocos2d::JsonReader::parse(json, reply)) return records;
    const rapidjson::Value* data = PluginMember(reply, "data");
    if (data == nullptr || !data->IsArray()) return records;
    // An entry that is no object is skipped, while one lacking a field stays in with empty text
    // there: {"id":"7"} gives token "7" and four empty strings.
    for (const rapidjson::Value& entry : data->GetArray()) {
        if (!entry.IsObject()) continue;
        const rapidjson::Value* picture = PluginMember(entry, "picture");
        const rapidjson::Value* pictureData = picture != nullptr ? PluginMember(*picture, "data") : nullptr;
        records.push_back({PluginText(entry, "id"), PluginText(entry, "name"),
                           PluginText(entry, "first_name"), PluginText(entry, "last_name"),
                           pictureData != nullptr ? PluginText(*pictureData, "url") : std::string()});
    }
    return records;
}
