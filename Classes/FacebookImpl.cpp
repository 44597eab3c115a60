/*
 * Turns calls on the one client into plug-in requests, and turns the plug-in's replies back into
 * held state, events and callbacks. Requests made with api carry a tag, by which onAPI picks the
 * handler that parses the JSON. A login goes from StartLogin through onLogin and GetMyInfo to
 * OnMe, and the account hears of success only in that last step. Friend pages fetch one another
 * until no new cursor comes, while an invitable page waits for the next FetchInvitableFriends.
 * Shares, permissions and logins have one callback slot each, emptied by Answer.
 */
#include "FacebookImpl.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <utility>

#include "EventManager.h"
#include "FacebookAccount.h"
#include "FacebookAppRequestsAvailableEvent.h"
#include "FacebookFriendListAvailableEvent.h"
#include "FacebookInvitableFriendListAvailableEvent.h"
#include "GameSettings.h"
#include "InviteFriendsWithInviteIdsResultEvent.h"
#include "Links.h"
#include "LocalizationManager.h"
#include "base/JsonReader.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/login/AccountPopups.h"
#include "platform/FileUtils.h"

namespace {

const std::vector<std::string> kLoginPermissions = {"public_profile", "email", "user_friends"};

// Null for a missing member and also for a value that is no object, because FindMember may only be
// used on an object. The pointer leads into the parsed document and is good only as long as that
// document lives.
const rapidjson::Value* SocialMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(name);
    return found != object.MemberEnd() ? &found->value : nullptr;
}

// The member's text; "" when it is missing or not a text.
std::string SocialText(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = SocialMember(object, name);
    return value != nullptr && value->IsString() ? std::string(value->GetString(), value->GetStringLength())
                                                 : std::string();
}

// Copies the member into field only when it is a text.
void TakeSocialText(const rapidjson::Value& object, const char* name, std::string& field) {
    // A missing member leaves the field as it was, so a profile reply without an email does not
    // wipe one read earlier.
    const rapidjson::Value* value = SocialMember(object, name);
    if (value != nullptr && value->IsString()) field.assign(value->GetString(), value->GetStringLength());
}

// "paging" -> "cursors" -> "after" when "paging" -> "next" is a text; else "".
std::string NextSocialCursor(const rapidjson::Value& reply) {
    const rapidjson::Value* paging = SocialMember(reply, "paging");
    if (paging == nullptr || !paging->IsObject()) return "";
    // The last page can still carry an "after" cursor; only "next" tells that another page
    // follows. Without this test each list would end with a needless request.
    const rapidjson::Value* next = SocialMember(*paging, "next");
    const rapidjson::Value* cursors = SocialMember(*paging, "cursors");
    if (next == nullptr || !next->IsString() || cursors == nullptr || !cursors->IsObject()) return "";
    return SocialText(*cursors, "after");
}

// The decimal number after the message's last "?label="; 0 without one, without digits, or past
// the signed 64-bit range.
int64_t SocialRequestLabel(const std::string& message) {
    constexpr char kLabel[] = "?label=";
    const size_t at = message.rfind(kLabel);
    if (at == std::string::npos) return 0;
    // sizeof counts the closing zero byte, hence the minus one. "a?label=5 b?label=42x" leaves
    // "42x" here, and the digits before the "x" give 42.
    const std::string rest = message.substr(at + sizeof(kLabel) - 1);
    const size_t digits = rest.find_first_not_of("0123456789");
    const std::string number = rest.substr(0, digits);
    if (number.empty()) return 0;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would turn
    // a good number into 0.
    errno = 0;
    const long long value = std::strtoll(number.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : value;
}

// The unsigned decimal value of the whole text; 0 when it is not one.
uint64_t SocialIdNumber(const std::string& text) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits. The digit test also keeps out
    // signs and blanks, which strtoull would accept: it would read "-1" as a huge number.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    // Twenty digits can still be too many: 18446744073709551616 passes the length test and is
    // caught by ERANGE.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : value;
}

// The event lives on the stack, so a listener must not keep the pointer after FireEvent returns.
template <class Event>
void AnnounceSocial() {
    Event event;
    EventManager::GetInstance()->FireEvent(&event);
}

}  // namespace

FacebookImpl::FacebookImpl() {
    SocialPlugin::SetListener(this);
}

FacebookImpl* FacebookImpl::GetInstance() {
    // Created on first use and not deleted, so the listener pointer given to the plug-in in the
    // constructor stays valid.
    static FacebookImpl* instance = new FacebookImpl();
    return instance;
}

bool FacebookImpl::GetIsLoggedIn() {
    return SocialPlugin::Get()->isLoggedIn();
}

std::string FacebookImpl::GetAccessToken() {
    return SocialPlugin::Get()->getAccessToken();
}

// The account is not owned. It is kept for onLogin and OnMe, which report the outcome to it, and
// it stays set through Logout. With a session already open the login dialog is skipped and the
// profile is read straight away.
void FacebookImpl::StartLogin(FacebookAccount* loginAccount) {
    account = loginAccount;
    if (SocialPlugin::Get()->isLoggedIn()) return GetMyInfo();
    SocialPlugin::Get()->login(kLoginPermissions);
}

void FacebookImpl::GetMyInfo() {
    SocialPlugin::Get()->api("me", "GET", {{"fields", "name,first_name,last_name,id,email"}}, "me");
}

// The UserInfo objects belong to this class, while the getters hand out their raw pointers. A
// caller must not hold one across a logout or a new fetch of the same list.
void FacebookImpl::ClearLists() {
    for (UserInfo* info : friends) delete info;
    friends.clear();
    for (auto& [token, info] : invitableFriends) delete info;
    invitableFriends.clear();
    invitableCursor.clear();
    appRequests.clear();
    possibleIds.clear();
    friendsPageAfter.clear();
    friendCursorsFollowed.clear();
    deletedRequests.clear();
}

// The plug-in is asked to log out only when a session is open, but the local state is cleared in
// either case. OnMe relies on this to clean up after a bad profile reply.
void FacebookImpl::Logout() {
    if (SocialPlugin::Get()->isLoggedIn()) SocialPlugin::Get()->logout();
    me = UserInfo();
    ClearLists();
    // Whoever waits for a result of the ended login hears of it once.
    Answer(shareCallback, "error");
    Answer(permissionCallback, "error");
    Answer(loginCallback, "error");
}

// Unlike Logout, this drops waiting callbacks unanswered, forgets the account and leaves the
// plug-in's session alone.
void FacebookImpl::Reset() {
    account = nullptr;
    me = UserInfo();
    ClearLists();
    shareCallback = nullptr;
    permissionCallback = nullptr;
    loginCallback = nullptr;
    requestedForInvite = false;
    SocialPlugin::SetListener(this);
}

// An empty slot is ignored, so a result that comes twice, or that nobody asked for, does no harm.
void FacebookImpl::Answer(Callback& callback, const std::string& result) {
    if (!callback) return;
    // Cleared first: the callback may start the next request of its kind.
    Callback pending = std::move(callback);
    // A moved-from std::function may still hold something, so the slot is emptied explicitly.
    callback = nullptr;
    pending(result);
}

// --- Friend lists ---

void FacebookImpl::FetchFriends() {
    FetchMoreFriends("");
}

void FacebookImpl::FetchMoreFriends(const std::string& after) {
    SocialPlugin::Parameters params = {
        {"fields", "id,first_name,last_name,name,email,installed,picture.width(100).height(100)"},
        {"limit", "500"}};
    if (!after.empty()) params["after"] = after;
    // The reply does not say which page it answers. onMyFriendList reads this mark to tell a first
    // page, which restarts the list, from a later one, which adds to it.
    friendsPageAfter = after;
    SocialPlugin::Get()->api("/me/friends", "GET", params, "my_friends");
}

void FacebookImpl::FetchInvitableFriends() {
    SocialPlugin::Parameters params = {
        {"fields", "id,name,first_name,last_name,picture.width(100).height(100)"}, {"limit", "50"}};
    // Each call reads one page further. After the last page the cursor is empty, and the next call
    // starts again from the first page.
    if (!invitableCursor.empty()) params["after"] = invitableCursor;
    SocialPlugin::Get()->api("me/invitable_friends", "GET", params, "invitable_friends");
}

void FacebookImpl::onMyFriendList(const std::string& jsonData) {
    // A first page starts the list again: a refetch must not show every friend twice.
    if (friendsPageAfter.empty()) {
        for (UserInfo* info : friends) delete info;
        friends.clear();
        friendCursorsFollowed.clear();
    }
    // A reply that cannot be parsed leaves the cursor empty. That ends the paging with the friends
    // gathered so far, and the event is still fired.
    rapidjson::Document reply;
    std::string cursor;
    if (cocos2d::JsonReader::parse(jsonData, reply)) {
        const rapidjson::Value* data = SocialMember(reply, "data");
        if (data != nullptr && data->IsArray()) {
            friends.reserve(friends.size() + data->Size());
            for (const rapidjson::Value& entry : data->GetArray()) {
                if (!entry.IsObject()) continue;
                auto* info = new UserInfo{SocialText(entry, "id"),
                                          SocialText(entry, "name"),
                                          "",
                                          SocialText(entry, "first_name"),
                                          SocialText(entry, "last_name"),
                                          SocialText(entry, "picture"),
                                          true};
                friends.push_back(info);
            }
        }
        cursor = NextSocialCursor(reply);
    }
    // A cursor already followed would page for ever.
    if (!cursor.empty() && friendCursorsFollowed.insert(cursor).second) return FetchMoreFriends(cursor);
    // Reached only at the end of the paging, so listeners get one event for the whole list. With
    // cursors A, B, A the second A is already in the set and the paging stops here.
    friendsPageAfter.clear();
    // One friend is proof that the list may be read. An empty list can mean a refused permission
    // or simply no friends who play, so the plug-in's granted list decides.
    GameSettings::SetFacebookReadPermission(friends.empty() ? HasReadPermission() : true);
    AnnounceSocial<FacebookFriendListAvailableEvent>();
}

// Each page replaces the one before it, so UserInfo pointers taken from the earlier page are dead
// after this. The cursor is read here, the records by the plug-in from the same JSON.
void FacebookImpl::OnInvitableFriends(const std::string& jsonData) {
    for (auto& [token, info] : invitableFriends) delete info;
    invitableFriends.clear();
    invitableCursor.clear();
    rapidjson::Document reply;
    if (cocos2d::JsonReader::parse(jsonData, reply)) invitableCursor = NextSocialCursor(reply);
    onRequestInvitableFriends(SocialPlugin::Get()->readInvitableFriends(jsonData));
    AnnounceSocial<FacebookInvitableFriendListAvailableEvent>();
}

void FacebookImpl::onRequestInvitableFriends(const std::vector<InvitableRecord>& records) {
    for (const InvitableRecord& record : records) {
        // Assigning over a held token would leak its UserInfo, so the first record wins. This
        // method only adds; clearing the old page is left to OnInvitableFriends.
        if (invitableFriends.count(record.token) != 0) continue;
        invitableFriends[record.token] = new UserInfo{record.token,    record.name,    "",  record.firstName,
                                                      record.lastName, record.picture, true};
    }
}

// --- App requests ---

void FacebookImpl::FetchAppRequests() {
    SocialPlugin::Get()->api("me/apprequests", "GET", {{"limit", "500"}}, "app_requests");
}

void FacebookImpl::DeleteAppRequests() {
    for (const auto& [id, request] : appRequests) {
        // The id is noted before the request goes out, so a request read again later is not
        // deleted twice. The notes last until ClearLists.
        if (!deletedRequests.insert(id).second) continue;
        SocialPlugin::Get()->api(id, "DELETE", {}, "delete_app_requests");
    }
}

void FacebookImpl::onAppRequests(const std::string& jsonData) {
    rapidjson::Document reply;
    const rapidjson::Value* data = nullptr;
    if (cocos2d::JsonReader::parse(jsonData, reply)) data = SocialMember(reply, "data");
    if (data != nullptr && data->IsArray()) {
        for (const rapidjson::Value& entry : data->GetArray()) {
            if (!entry.IsObject()) continue;
            const rapidjson::Value* application = SocialMember(entry, "application");
            const std::string appId = application != nullptr ? SocialText(*application, "id") : "";
            // Requests that belong to another app are neither kept nor deleted. An entry without
            // an application id counts as "" here.
            if (appId != SocialAppId) continue;
            const std::string id = SocialText(entry, "id");
            if (appRequests.count(id) != 0) continue;
            const rapidjson::Value* from = SocialMember(entry, "from");
            // A JSON null stands in for a missing sender; SocialText then gives "" for both name
            // and id.
            const rapidjson::Value none;
            const rapidjson::Value& sender = from != nullptr ? *from : none;
            appRequests[id] = AppRequest{id, SocialText(sender, "name"), SocialText(sender, "id"),
                                         SocialRequestLabel(SocialText(entry, "message")),
                                         SocialText(entry, "created_time")};
        }
    }
    // Deletion concerns the network only: the entries stay in appRequests, where listeners of the
    // event below can read them.
    DeleteAppRequests();
    AnnounceSocial<FacebookAppRequestsAvailableEvent>();
}

// --- Permissions ---

void FacebookImpl::RequestReadPermission(const Callback& callback) {
    // Read and publish requests share this slot. An empty callback leaves one that is already
    // waiting in place; a real one replaces it without an answer.
    if (callback) permissionCallback = callback;
    SocialPlugin::Get()->requestReadPermissions({"user_friends"});
}

void FacebookImpl::RequestPublishPermission(const Callback& callback) {
    if (callback) permissionCallback = callback;
    SocialPlugin::Get()->requestPublishPermissions({"publish_actions"});
}

bool FacebookImpl::HasPermission(const std::string& name) {
    const std::vector<std::string> granted = SocialPlugin::Get()->getPermissionList();
    return std::find(granted.begin(), granted.end(), name) != granted.end();
}

// Only the "user_friends" entry matters, and any status text other than "granted" stores false.
// When the entry is absent or the reply is unreadable, the stored setting stays as it was.
void FacebookImpl::OnPermissionList(const std::string& jsonData) {
    rapidjson::Document reply;
    if (!cocos2d::JsonReader::parse(jsonData, reply)) return;
    const rapidjson::Value* data = SocialMember(reply, "data");
    if (data == nullptr || !data->IsArray()) return;
    for (const rapidjson::Value& entry : data->GetArray()) {
        if (SocialText(entry, "permission") != "user_friends") continue;
        const rapidjson::Value* status = SocialMember(entry, "status");
        if (status != nullptr && status->IsString())
            GameSettings::SetFacebookReadPermission(std::string(status->GetString()) == "granted");
        return;
    }
}

// --- Sharing and invitations ---

void FacebookImpl::SharePhoto(const std::string& title, const std::string& imagePath,
                              const Callback& callback) {
    if (!cocos2d::FileUtils::getInstance()->isFileExist(imagePath)) return;
    shareCallback = callback;
    SocialPlugin::ShareContent content;
    content.title = title;
    content.imagePath = imagePath;
    SocialPlugin::Get()->share(content);
}

void FacebookImpl::DialogLink(const std::string& link, const std::string& title, const std::string& text,
                              const std::string& image, const Callback& callback) {
    // Photo shares and link dialogs wait in the same slot, so the later call takes over the
    // answer.
    shareCallback = callback;
    SocialPlugin::ShareContent content;
    content.link = link;
    content.title = title;
    content.text = text;
    content.imageUrl = image;
    SocialPlugin::Get()->dialog(content);
}

void FacebookImpl::InviteFriends() {
    SocialPlugin::Get()->appInvite(SocialAppLinkURL, SocialInvitePreviewURL);
}

void FacebookImpl::SendToInvitableFriends(const std::vector<std::string>& tokens, const std::string& title,
                                          const std::string& message) {
    SocialPlugin::Get()->sendRequest(tokens, title, message);
}

// True means the request was handed to the plug-in, not that it arrived. Zero is refused first
// because SocialIdNumber gives 0 for an unusable id, which would otherwise match.
bool FacebookImpl::SendA2uNotification(uint64_t socialId, bool toFriend) {
    if (socialId == 0) return false;
    // A friend must be in the fetched friend list; anybody else must have been announced through
    // StorePossibleFBIds.
    const bool allowed =
        toFriend
            ? std::any_of(friends.begin(), friends.end(),
                          [socialId](const UserInfo* info) { return SocialIdNumber(info->id) == socialId; })
            : std::find(possibleIds.begin(), possibleIds.end(), socialId) != possibleIds.end();
    if (!allowed) return false;
    const std::string sender = me.name.empty() ? " " : me.name;
    LocalizationManager* texts = LocalizationManager::GetInstance();
    const std::string message =
        texts->FormatString(texts->GetLanguageString("kdplaying_friends.msg"), "fbfriend_username", sender);
    SocialPlugin::Get()->sendRequest({std::to_string(socialId)}, "app request", message);
    // A stored id is good for one notification, while a friend can be notified again.
    if (!toFriend) RemoveFBId(socialId);
    return true;
}

// Ids are added without a check for duplicates, since RemoveFBId takes out every copy. An id such
// as "12a" is stored as 0, which SendA2uNotification refuses.
void FacebookImpl::StorePossibleFBIds(const std::vector<UserInfo>& users) {
    for (const UserInfo& user : users) possibleIds.push_back(SocialIdNumber(user.id));
}

void FacebookImpl::RemoveFBId(uint64_t socialId) {
    possibleIds.erase(std::remove(possibleIds.begin(), possibleIds.end(), socialId), possibleIds.end());
}

// The callback waits through the login and the profile read: it gets "" once OnMe has the profile
// and "error" when either step fails.
void FacebookImpl::InviteForEmailUsers(const Callback& callback) {
    loginCallback = callback;
    requestedForInvite = true;
    SocialPlugin::Get()->login(kLoginPermissions);
}

// --- Plug-in results ---

void FacebookImpl::onLogin(bool isLogin, const std::string&) {
    // An open session is not yet a finished login: the account and the login callback wait until
    // the profile has been read.
    if (isLogin) return GetMyInfo();
    if (account != nullptr) account->onFBLoginCancelled();
    Answer(loginCallback, "error");
    ErrorPopup::ShowErrorMessage("errors.facebook_login_failed", &AccountPopups::ChoicesBackOnDismissal);
}

void FacebookImpl::OnMe(const std::string& jsonData) {
    rapidjson::Document reply;
    const bool parsed = cocos2d::JsonReader::parse(jsonData, reply) && reply.IsObject();
    const rapidjson::Value* message = parsed ? SocialMember(reply, "message") : nullptr;
    // A reply that is no profile fails the login as an error reply does.
    if (!parsed || (message != nullptr && message->IsString())) {
        // Logging out first means the account finds an empty profile when it is told. Logout also
        // answers the login callback with "error", so this path does not answer it again.
        Logout();
        if (account != nullptr) account->onFBLoginFailed();
        return;
    }
    TakeSocialText(reply, "name", me.name);
    TakeSocialText(reply, "first_name", me.firstName);
    TakeSocialText(reply, "last_name", me.lastName);
    TakeSocialText(reply, "email", me.email);
    TakeSocialText(reply, "id", me.id);
    // The profile is filled in before this call, so the account can read the user id and email at
    // once. The login callback follows after the account.
    if (account != nullptr) account->OnLoginComplete();
    Answer(loginCallback, "");
}

// The tags must match those passed to api by the fetch methods. A reply with another tag, such as
// that of a deletion, runs no handler.
void FacebookImpl::onAPI(const std::string& tag, const std::string& jsonData) {
    if (tag == "me") {
        OnMe(jsonData);
    } else if (tag == "my_friends") {
        onMyFriendList(jsonData);
    } else if (tag == "invitable_friends") {
        OnInvitableFriends(jsonData);
    } else if (tag == "app_requests") {
        onAppRequests(jsonData);
    } else if (tag == "permissions") {
        OnPermissionList(jsonData);
    }
    // Cleared after the handler, so IsRequestedForInvite still holds while OnLoginComplete and the
    // login callback run.
    requestedForInvite = false;
}

void FacebookImpl::onSharedSuccess(const std::string& message) {
    Answer(shareCallback, message);
}

void FacebookImpl::onSharedFailed(const std::string& message) {
    Answer(shareCallback, message);
}

// For a share the empty text means cancelled, whereas for a login it means success. Success and
// failure of a share both pass on the plug-in's message.
void FacebookImpl::onSharedCancel() {
    Answer(shareCallback, "");
}

// The flag is not passed on; a caller that needs the outcome can ask HasPermission.
void FacebookImpl::onPermission(bool, const std::string& message) {
    Answer(permissionCallback, message);
}

void FacebookImpl::onInviteFriendsWithInviteIdsResult(bool result, const std::string& message) {
    InviteFriendsWithInviteIdsResultEvent event;
    event.success = result;
    event.message = message;
    EventManager::GetInstance()->FireEvent(&event);
}
