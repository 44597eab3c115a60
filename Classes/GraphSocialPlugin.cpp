/*
 * Talks to a social network over HTTP and reports results to a listener. Public calls go through
 * Send, which builds the URL, adds the stored token and passes the reply's success and body to a
 * callback. Login stores the token and reads the granted permissions before it reports success.
 * Two guards protect late replies: _alive tells whether the plugin still exists, and _session,
 * raised by login and logout, drops answers that belong to an earlier session. A dropped reply
 * reaches no listener.
 */
#include "GraphSocialPlugin.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "GameSettings.h"
#include "Links.h"
#include "ServerCallText.h"
#include "YondelServer.h"
#include "base/JsonReader.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"

using cocos2d::network::HttpClient;
using cocos2d::network::HttpRequest;
using cocos2d::network::HttpResponse;

namespace {

// The settings row holds no longer token.
constexpr size_t kMaxTokenLength = 255;

// getenv gives null for an unset variable, and a std::string must not be built from null; unset
// and empty therefore look the same to callers.
std::string GraphEnvText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// "email" and "user_friends" become "email,user_friends". Commas inside an item are not escaped,
// so an item must not contain one.
std::string JoinedGraphList(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
    return text;
}

// The reply's top-level "message", or a word for a reply without one.
std::string GraphReplyMessage(const std::string& body) {
    // A body that is not a JSON object gives "no reply"; an object without a text "message" gives
    // "refused".
    rapidjson::Document reply;
    if (!cocos2d::JsonReader::parse(body, reply) || !reply.IsObject()) return "no reply";
    const auto found = std::as_const(reply).FindMember("message");
    if (found == std::as_const(reply).MemberEnd() || !found->value.IsString()) return "refused";
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

// A missing member, a member that is not a string and a reply that is not an object all give "",
// so callers treat an empty text as absent.
std::string GraphTextMember(const rapidjson::Value& reply, const char* name) {
    if (!reply.IsObject()) return "";
    const auto found = reply.FindMember(name);
    if (found == reply.MemberEnd() || !found->value.IsString()) return "";
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

// A share dialog's answer as the network's own client gives it: "postId=" and the new post's id, or the
// dialog's own answer when it posted nothing; "" when the reply names neither.
std::string GraphPostAnswer(const std::string& body) {
    // {"id":"12"} gives "postId=12"; {"answer":"cancel"} gives "cancel". The id wins when both are
    // there.
    rapidjson::Document reply;
    if (!cocos2d::JsonReader::parse(body, reply)) return "";
    const std::string id = GraphTextMember(reply, "id");
    return id.empty() ? GraphTextMember(reply, "answer") : "postId=" + id;
}

// Any method other than the exact words POST and DELETE is sent as a GET.
HttpRequest::Type GraphRequestType(const std::string& method) {
    if (method == "POST") return HttpRequest::Type::POST;
    if (method == "DELETE") return HttpRequest::Type::DELETE;
    return HttpRequest::Type::GET;
}

}  // namespace

GraphSocialPlugin::GraphSocialPlugin() : _alive(std::make_shared<bool>(true)) {}

// Reply callbacks hold their own share of this flag, so it outlives the plugin and tells them not
// to touch it any more.
GraphSocialPlugin::~GraphSocialPlugin() {
    *_alive = false;
}

bool GraphSocialPlugin::isLoggedIn() {
    return !GameSettings::GetSocialToken().empty();
}

std::string GraphSocialPlugin::getAccessToken() {
    return GameSettings::GetSocialToken();
}

// Parameters travel in the query string for all methods, POST included; the body is kept for raw
// data such as a photo. The callback gets the body on failure too, so that an error message can be
// read from it.
void GraphSocialPlugin::Send(const std::string& method, const std::string& path, const Parameters& params,
                             std::string body, const Reply& reply) {
    std::string url = GraphEnvText("CC_GRAPH_URL");
    // Joins base and path with one slash: a base with or without a final slash and a path "me" or
    // "/me" give the same URL.
    if (!url.empty() && url.back() != '/') url += '/';
    url += path.rfind('/', 0) == 0 ? path.substr(1) : path;
    Parameters query = params;
    // A repeat of a changing call that the network already carried out is answered, not done again.
    if (method != "GET") query["request_id"] = YondelServer::NewRequestId();
    char separator = '?';
    // The first pair is led by '?', later ones by '&'; with no parameters neither is added. Names
    // and values are both escaped, so an '&' in a caption cannot start a new pair.
    for (const auto& [name, value] : query) {
        url += separator + ServerCallText::Escaped(name) + "=" + ServerCallText::Escaped(value);
        separator = '&';
    }
    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setRequestType(GraphRequestType(method));
    const std::string token = GameSettings::GetSocialToken();
    if (!token.empty()) request->setHeaders({"Authorization: Bearer " + token});
    if (!body.empty()) request->setRequestData(body.data(), body.size());
    const std::shared_ptr<bool> alive = _alive;
    // Copied now, so the reply is compared with the session in which it was asked for.
    const unsigned session = _session;
    request->setResponseCallback([this, alive, session, reply](HttpClient*, HttpResponse* response) {
        // The flag must be tested first: _session is a member, and reading it after the plugin is
        // gone would touch freed memory.
        if (!*alive || session != _session) return;
        // Only status 200 counts as success; a 204, for example, is passed on as a failure.
        const bool ok = response != nullptr && response->isSucceed() && response->getResponseCode() == 200;
        const std::vector<char>* data = response != nullptr ? response->getResponseData() : nullptr;
        reply(ok, data != nullptr ? std::string(data->begin(), data->end()) : std::string());
    });
    HttpClient::getInstance()->send(request);
    // Gives up the reference from new; the client holds its own while the request is under way.
    request->release();
}

void GraphSocialPlugin::login(const std::vector<std::string>& permissions) {
    // A second login while one is pending is dropped without an answer of its own; the listener
    // hears from the first.
    if (_loggingIn) return;
    const std::string user = GraphEnvText("CC_SOCIAL_USER");
    if (GraphEnvText("CC_GRAPH_URL").empty() || user.empty()) {
        if (Listener() != nullptr) Listener()->onLogin(false, "no social network");
        return;
    }
    _loggingIn = true;
    // Raised before Send, which copies the number: going from 3 to 4, this login carries 4 and
    // replies still carrying 3 are ignored.
    ++_session;
    Send("POST", "test_login", {{"user", user}, {"permissions", JoinedGraphList(permissions)}}, "",
         [this](bool ok, const std::string& body) { OnTestLogin(ok, body); });
}

void GraphSocialPlugin::OnTestLogin(bool ok, const std::string& body) {
    // Cleared before the listener is told, so that it can start another login from within its
    // callback.
    _loggingIn = false;
    rapidjson::Document reply;
    const bool parsed = ok && cocos2d::JsonReader::parse(body, reply);
    const std::string token = parsed ? GraphTextMember(reply, "access_token") : "";
    // A token too long to be stored is refused rather than cut, since a shortened one would be
    // useless. A failed login leaves the stored token as it was.
    if (token.empty() || token.size() > kMaxTokenLength) {
        if (Listener() != nullptr) Listener()->onLogin(false, ok ? "refused" : GraphReplyMessage(body));
        return;
    }
    GameSettings::SetSocialToken(token);
    _grantsKnown = false;
    // Success is reported whether or not the grants could be read. If they could not, _grantsKnown
    // stays false and the next api call asks again.
    Send("GET", "me/permissions", {}, "", [this](bool, const std::string& grants) {
        ReadGrants(grants);
        if (Listener() != nullptr) Listener()->onLogin(true, "");
    });
}

// The old list is replaced only once the new one is known to be an array, so a bad reply leaves
// the grants untouched. With "email" granted and "user_friends" declined, the list becomes just
// "email".
void GraphSocialPlugin::ReadGrants(const std::string& body) {
    rapidjson::Document reply;
    if (!cocos2d::JsonReader::parse(body, reply) || !reply.IsObject()) return;
    const auto data = std::as_const(reply).FindMember("data");
    if (data == std::as_const(reply).MemberEnd() || !data->value.IsArray()) return;
    _granted.clear();
    for (const rapidjson::Value& entry : data->value.GetArray()) {
        if (GraphTextMember(entry, "status") == "granted")
            _granted.push_back(GraphTextMember(entry, "permission"));
    }
    _grantsKnown = true;
}

void GraphSocialPlugin::logout() {
    // Replies still on their way now belong to an old session. A pending login is among them and
    // will not reach OnTestLogin, which is why _loggingIn is cleared here.
    ++_session;
    _loggingIn = false;
    _grantsKnown = false;
    _granted.clear();
    GameSettings::SetSocialToken("");
}

// The result is worked out from the grants after the reply: asking for "email" and "user_friends"
// when only "email" is granted reports false with "declined: user_friends".
void GraphSocialPlugin::RequestPermissions(const std::vector<std::string>& permissions) {
    Send("POST", "me/permissions", {{"permissions", JoinedGraphList(permissions)}}, "",
         [this, permissions](bool ok, const std::string& body) {
             // Has to run before the loop below, which compares the requested names with the
             // updated list.
             if (ok) ReadGrants(body);
             std::string refused;
             for (const std::string& name : permissions) {
                 if (std::find(_granted.begin(), _granted.end(), name) == _granted.end())
                     refused += (refused.empty() ? "" : ",") + name;
             }
             if (Listener() == nullptr) return;
             // A refusal names what was refused, as the network's own client does: a post without
             // "publish_actions" is told apart from one that failed.
             if (!ok) return Listener()->onPermission(false, GraphReplyMessage(body));
             Listener()->onPermission(refused.empty(), refused.empty() ? "" : "declined: " + refused);
         });
}

// Read and publish permissions take the same request; the two entry points differ in name only.
void GraphSocialPlugin::requestReadPermissions(const std::vector<std::string>& permissions) {
    RequestPermissions(permissions);
}

void GraphSocialPlugin::requestPublishPermissions(const std::vector<std::string>& permissions) {
    RequestPermissions(permissions);
}

void GraphSocialPlugin::api(const std::string& path, const std::string& method, const Parameters& params,
                            const std::string& tag) {
    // A relaunch with a kept token learns the grants before its first profile read is answered.
    if (!_grantsKnown && isLoggedIn()) {
        // Set before the reply arrives, so that further calls in the meantime do not each send
        // their own permissions request.
        _grantsKnown = true;
        Send("GET", "me/permissions", {}, "", [this](bool, const std::string& body) { ReadGrants(body); });
    }
    // The listener gets the body whether the call succeeded or not, so it must cope with an error
    // reply or an empty text. The tag is handed back unchanged to match answer and call.
    Send(method, path, params, "", [tag](bool, const std::string& body) {
        if (Listener() != nullptr) Listener()->onAPI(tag, body);
    });
}

void GraphSocialPlugin::share(const ShareContent& content) {
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    // The size is checked before the file is read, so an oversized picture is not loaded into
    // memory first.
    if (files->getFileSize(content.imagePath) > static_cast<long>(kMaxPhotoBytes)) {
        if (Listener() != nullptr) Listener()->onSharedFailed("photo too large");
        return;
    }
    const cocos2d::Data data = files->getDataFromFile(content.imagePath);
    // Built with an explicit length, because image bytes may contain zeros that would end a C
    // string early.
    std::string body(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
    Send("POST", "me/photos", {{"caption", content.title}}, std::move(body),
         [](bool ok, const std::string& reply) {
             if (Listener() == nullptr) return;
             if (ok) return Listener()->onSharedSuccess(GraphPostAnswer(reply));
             Listener()->onSharedFailed(GraphReplyMessage(reply));
         });
}

// Sends a link post with its texts as parameters and no body, then reports through the same two
// listener calls as share.
void GraphSocialPlugin::dialog(const ShareContent& content) {
    Send("POST", "me/feed",
         {{"link", content.link},
          {"name", content.title},
          {"message", content.text},
          {"picture", content.imageUrl}},
         "", [](bool ok, const std::string& reply) {
             if (Listener() == nullptr) return;
             if (ok) return Listener()->onSharedSuccess(GraphPostAnswer(reply));
             Listener()->onSharedFailed(GraphReplyMessage(reply));
         });
}

void GraphSocialPlugin::appInvite(const std::string&, const std::string&) {
    // The loopback network has no invite dialog: friends are invited by requests.
    if (Listener() != nullptr) Listener()->onInviteFriendsResult(false, "no invite dialog");
}

// One request covers all recipients, joined into a single "to" value, and the listener gets one
// answer for the whole group.
void GraphSocialPlugin::sendRequest(const std::vector<std::string>& recipients, const std::string& title,
                                    const std::string& message) {
    Send("POST", "apprequests",
         {{"to", JoinedGraphList(recipients)},
          {"title", title},
          {"message", message},
          {"app_id", SocialAppId}},
         "", [](bool ok, const std::string& reply) {
             if (Listener() != nullptr)
                 Listener()->onInviteFriendsWithInviteIdsResult(ok, ok ? "" : GraphReplyMessage(reply));
         });
}
