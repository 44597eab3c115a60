/*
 * Sends matchmaking, push, random-game pool and query requests to the main service and reads some
 * of their replies. The entry functions at the end hand an operation type and its arguments to
 * Start, or build the operation themselves and call Execute. A constructor stores its own copies
 * of the arguments; Execute formats the URL, builds a JSON body where the request is a POST, and
 * returns the result of SendGet or SendPost. The getters look into the base class's reply and fall
 * back to false, 0 or an empty string, so they only tell something once a reply is there.
 */
#include "MatchmakingOps.h"

#include "GameSettings.h"
#include "ServerCallText.h"

using ServerCallText::Escaped;
using ServerCallText::JsonWriter;
using ServerCallText::Start;

namespace {

// Building a std::string from a null pointer is undefined, so null becomes an empty string here.
// The result is a copy, which lets an operation outlive the caller's buffer.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

// The opponents come through a hook that may be unset; then the list is empty. Execute calls this
// while it builds the body, so the list is the one at sending time, not at the time the operation
// was made.
std::vector<uint64_t> Exclusion() {
    const auto& opponents = YondelServer::GetLinks().localOpponents;
    return opponents ? opponents() : std::vector<uint64_t>();
}

// Expects the token in the form it should go out in. The callers pass one their constructor
// already escaped, so escaping it here would do it twice.
std::vector<unsigned char> TokenBody(const std::string& token) {
    return ServerCallText::Json([&](JsonWriter& writer) {
        writer.StartObject();
        ServerCallText::WriteString(writer, "token", token);
        writer.EndObject();
    });
}

// The session id is read when the URL is made, so an operation executed again takes the session
// current at that moment.
std::string SessionOnly(const char* path) {
    return YondelServer::MakeSecureSignedURL(YondelServer::Main, path, "session_id=%s",
                                             ServerCallText::SessionID().c_str());
}

// As SessionOnly, with the locale read at the same moment. The arguments are matched to the format
// by position alone, so a change to one needs the same change in the other.
std::string SessionAndLocale(const char* path) {
    return YondelServer::MakeSecureSignedURL(YondelServer::Main, path, "session_id=%s&locale=%s",
                                             ServerCallText::SessionID().c_str(),
                                             ServerCallText::Locale().c_str());
}

// Adds three members to an object the caller has already opened, and leaves it open so that the
// caller can add more before EndObject. Called outside an object, it would break the writer's
// order of keys and values.
void WriteMessage(JsonWriter& writer, const std::string& alert, int badge, const std::string& name) {
    ServerCallText::WriteString(writer, "alert", alert);
    writer.Key("badge");
    writer.Int(badge);
    ServerCallText::WriteString(writer, "name", name);
}

}  // namespace

// --- Random matchmaking ---

EnterRandomMatchQueueOp::EnterRandomMatchQueueOp(IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "EnterRandomMatchQueue", OP_ENTER_RANDOM_MATCH_QUEUE) {}

// Session, locale and a fixed games_sent of 1 go in the signed URL, while the ids to leave out go
// in the body, since their number varies.
int EnterRandomMatchQueueOp::Execute() {
    const std::vector<unsigned char> body = ServerCallText::Json([](JsonWriter& writer) {
        writer.StartObject();
        ServerCallText::WriteIds(writer, "exclusion", Exclusion());
        writer.EndObject();
    });
    return SendPost(YondelServer::MakeSecureSignedURL(
                        YondelServer::Main, "mobile_controller/v2_random_matchmaking",
                        "session_id=%s&locale=%s&games_sent=%d", ServerCallText::SessionID().c_str(),
                        ServerCallText::Locale().c_str(), 1),
                    body);
}

LeaveRandomMatchQueueOp::LeaveRandomMatchQueueOp(IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "LeaveRandomMatchQueue", OP_LEAVE_RANDOM_MATCH_QUEUE) {}

// A GET without a body: the session and locale are all it sends, so there is no game id to pass,
// unlike LeaveNoWaitRandomQueueOp.
int LeaveRandomMatchQueueOp::Execute() {
    return SendGet(SessionAndLocale("mobile_controller/v2_cancel_random_matchmaking"));
}

SearchNoWaitRandomQueueOp::SearchNoWaitRandomQueueOp(const char* newGameId, IRequestCallBack* callback,
                                                     const void* context)
    : YondelServerOp(callback, context, ResponseJson, "SearchNoWaitRandomQueue",
                     OP_SEARCH_NO_WAIT_RANDOM_QUEUE),
      _newGameId(Text(newGameId)) {}

// Sends the id of the caller's new game along with the exclusion list. A null id given to the
// constructor goes out as an empty new_game_id, not as a missing member.
int SearchNoWaitRandomQueueOp::Execute() {
    const std::vector<unsigned char> body = ServerCallText::Json([this](JsonWriter& writer) {
        writer.StartObject();
        ServerCallText::WriteIds(writer, "exclusion", Exclusion());
        ServerCallText::WriteString(writer, "new_game_id", _newGameId);
        writer.EndObject();
    });
    return SendPost(SessionAndLocale("mobile_controller/random_match_search_game"), body);
}

namespace {

// Checks for an object first, because rapidjson asserts when members are looked up on another
// type. Gives nullptr for a missing member, but a JSON null is still a member, so callers must
// test the type as well. The pointer leads into the reply and holds only while that document is
// unchanged.
const rapidjson::Value* ReplyMember(const rapidjson::Document& reply, const char* name) {
    return reply.IsObject() && reply.HasMember(name) ? &reply[name] : nullptr;
}

}  // namespace

// False covers a missing member and a wrong type as well as a real false: 1 or "true" does not
// count as a match.
bool SearchNoWaitRandomQueueOp::GetMatchFound() {
    const rapidjson::Value* member = ReplyMember(reply, "match_found");
    return member != nullptr && member->IsBool() && member->GetBool();
}

// The type test comes before GetString, which asserts on a value that is not a string; a numeric
// id therefore gives an empty string.
std::string SearchNoWaitRandomQueueOp::GetGameId() {
    const rapidjson::Value* member = ReplyMember(reply, "game_id");
    return member != nullptr && member->IsString() ? member->GetString() : "";
}

std::string SearchNoWaitRandomQueueOp::GetOriginGameId() {
    const rapidjson::Value* member = ReplyMember(reply, "origin_game_id");
    return member != nullptr && member->IsString() ? member->GetString() : "";
}

// Takes only a non-negative whole JSON number: 42 gives 42, while "42" in quotes or -1 gives 0.
// Callers should read 0 as no opponent.
uint64_t SearchNoWaitRandomQueueOp::GetOpponentId() {
    const rapidjson::Value* member = ReplyMember(reply, "mobile_user_id");
    return member != nullptr && member->IsUint64() ? member->GetUint64() : 0;
}

// Signed, unlike the opponent id, so a negative time passes through. A fraction such as 1500.5 is
// not an Int64 and gives 0, the same as a missing member.
long long SearchNoWaitRandomQueueOp::GetOriginTime() {
    const rapidjson::Value* member = ReplyMember(reply, "time");
    return member != nullptr && member->IsInt64() ? member->GetInt64() : 0;
}

LeaveNoWaitRandomQueueOp::LeaveNoWaitRandomQueueOp(const char* gameId, const char* locale,
                                                   IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "LeaveNoWaitRandomQueue",
                     OP_LEAVE_NO_WAIT_RANDOM_QUEUE),
      _gameId(Text(gameId)),
      _locale(Text(locale)) {}

// Two locales go out: the URL carries the current one, the body the one given to the constructor.
// They can differ if the player changed language after joining the queue, so neither replaces the
// other.
int LeaveNoWaitRandomQueueOp::Execute() {
    const std::vector<unsigned char> body = ServerCallText::Json([this](JsonWriter& writer) {
        writer.StartObject();
        ServerCallText::WriteString(writer, "game_id", _gameId);
        ServerCallText::WriteString(writer, "locale", _locale);
        writer.EndObject();
    });
    return SendPost(SessionAndLocale("mobile_controller/cancel_no_wait_random_matchmaking"), body);
}

// --- Push tokens and messages ---

StoreAPNSOp::StoreAPNSOp(const char* token, IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "StoreAPNSToken", OP_STORE_APNS),
      _token(Escaped(token)) {}

// The token goes straight into the query string here, which works because the constructor escaped
// it; a raw token with & or = in it would break up the parameters.
int StoreAPNSOp::Execute() {
    return SendGet(YondelServer::MakeSecureSignedURL(
        YondelServer::Main, "mobile_controller/store_apns_token", "session_id=%s&token=%s&app_version=%d",
        ServerCallText::SessionID().c_str(), _token.c_str(), ServerCallText::AppVersion()));
}

StoreC2DMOp::StoreC2DMOp(const char* token, IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "StoreC2DMToken", OP_STORE_C2DM),
      _token(Escaped(token)) {}

// Unlike the APNS call, this one posts the token in the body and marks the request with gcm=1 in
// the URL.
int StoreC2DMOp::Execute() {
    return SendPost(
        YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/store_c2dm_token",
                                          "session_id=%s&app_version=%d&gcm=1",
                                          ServerCallText::SessionID().c_str(), ServerCallText::AppVersion()),
        TokenBody(_token));
}

// The session is stored unescaped and escaped only in Execute, so SetSession must be given a raw
// id too.
RemoveTokenOp::RemoveTokenOp(const char* token, IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "RemoveToken", OP_REMOVE_TOKEN),
      _token(Escaped(token)),
      _session(GameSettings::GetSessionID()) {}

// Uses the stored session where the other operations read the current one. Calling SessionOnly
// here would send the removal under whichever account is logged in by then.
int RemoveTokenOp::Execute() {
    return SendPost(YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/remove_token",
                                                      "session_id=%s", GameSettings::Escape(_session).c_str()),
                    TokenBody(_token));
}

ResetNotificationBadgeOp::ResetNotificationBadgeOp(const char* token, const char* os,
                                                   IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "ResetNotificationBadge", OP_RESET_NOTIFICATION_BADGE),
      _token(Escaped(token)),
      _os(Text(os)) {}

// The os name is stored raw and escaped here, while the token is already escaped and goes into the
// body as it is.
int ResetNotificationBadgeOp::Execute() {
    return SendPost(YondelServer::MakeSecureSignedURL(
                        YondelServer::Main, "mobile_controller/reset_notification_badge",
                        "session_id=%s&os=%s", ServerCallText::SessionID().c_str(), Escaped(_os).c_str()),
                    TokenBody(_token));
}

// In the initializers the name in parentheses is the parameter and the one outside is the member,
// so Text(alert) reads the pointer passed in, not the member being built.
SendPushNotificationOp::SendPushNotificationOp(uint64_t userId, const char* alert, const char* name,
                                               int badge, IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "SendPushNotification", OP_SEND_PUSH_NOTIFICATION),
      userId(userId),
      alert(Text(alert)),
      messageName(Text(name)),
      badge(badge) {}

int SendPushNotificationOp::Execute() {
    const std::vector<unsigned char> body = ServerCallText::Json([this](JsonWriter& writer) {
        writer.StartObject();
        WriteMessage(writer, alert, badge, messageName);
        writer.EndObject();
    });
    // The cast makes the argument match %lld, since the type behind uint64_t differs between
    // platforms and a variadic call does no conversion of its own.
    return SendPost(YondelServer::MakeSecureSignedURL(
                        YondelServer::Main, "mobile_controller/ios_push_notification",
                        "session_id=%s&mobile_user_id=%lld", ServerCallText::SessionID().c_str(),
                        static_cast<long long>(userId)),
                    body);
}

// Both lists are taken by value and moved into the members. The parameters are left moved-from, so
// code added to the constructor body would have to use this->userIds, as the plain name means the
// emptied parameter.
SendBulkPushNotificationOp::SendBulkPushNotificationOp(std::vector<uint64_t> userIds,
                                                       std::vector<uint64_t> socialIds, const char* alert,
                                                       const char* name, int badge,
                                                       IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "SendBulkPushNotification",
                     OP_SEND_BULK_PUSH_NOTIFICATION),
      userIds(std::move(userIds)),
      socialIds(std::move(socialIds)),
      alert(Text(alert)),
      messageName(Text(name)),
      badge(badge) {}

int SendBulkPushNotificationOp::Execute() {
    const std::vector<unsigned char> body = ServerCallText::Json([this](JsonWriter& writer) {
        writer.StartObject();
        WriteMessage(writer, alert, badge, messageName);
        // An empty list leaves its member out altogether. With userIds {5, 9} and no socialIds,
        // the body holds alert, badge, name and gamelist_ids; with both lists empty, only the
        // message goes out.
        if (!userIds.empty()) ServerCallText::WriteIds(writer, "gamelist_ids", userIds);
        if (!socialIds.empty()) ServerCallText::WriteIds(writer, "facebook_ids", socialIds);
        writer.EndObject();
    });
    return SendPost(SessionOnly("mobile_controller/bulk_push_notification"), body);
}

// --- Random-game pool ---

InitViralGameOp::InitViralGameOp(const char* gameId, int gameCount, const char* notifMsg,
                                 IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "InitViralGame", OP_INIT_VIRAL_GAME),
      gameId(Text(gameId)),
      gameCount(gameCount),
      notifMsg(Text(notifMsg)) {}

int InitViralGameOp::Execute() {
    const std::vector<unsigned char> body = ServerCallText::Json([this](JsonWriter& writer) {
        writer.StartObject();
        ServerCallText::WriteString(writer, "game_id", gameId);
        writer.Key("game_count");
        // Written as an unsigned number, so the count must not be negative: -1 would go out as
        // 4294967295.
        writer.Uint(static_cast<unsigned>(gameCount));
        ServerCallText::WriteString(writer, "notif_msg", notifMsg);
        writer.EndObject();
    });
    return SendPost(SessionOnly("mobile_controller/init_viral_game"), body);
}

LeaveFromViralPoolOp::LeaveFromViralPoolOp(IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "LeaveFromViralPoolOp", OP_LEAVE_FROM_VIRAL_POOL) {}

int LeaveFromViralPoolOp::Execute() {
    // Names no game: the session alone tells the service who leaves.
    return SendGet(SessionOnly("mobile_controller/leave_from_viral_pool"));
}

DevicePushesOp::DevicePushesOp(const char* token, long long after, IRequestCallBack* callback,
                               const void* context)
    : YondelServerOp(callback, context, ResponseJson, "DevicePushes", OP_DEVICE_PUSHES),
      _token(Text(token)),
      _after(after) {}

// Carries no session id; the token alone identifies the device. This operation keeps its token raw
// and escapes it on each Execute, so the stored value must not be escaped beforehand.
int DevicePushesOp::Execute() {
    return SendGet(YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/device_pushes",
                                                     "token=%s&after=%lld", Escaped(_token).c_str(), _after));
}

// --- Queries ---

QueryOp::QueryOp(const char* prop, IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "query", OP_QUERY), _prop(Text(prop)) {}

// Uses MakeSecureURL, not the signed variant the other operations here call. The property name
// comes from the caller and is escaped before it enters the query string.
int QueryOp::Execute() {
    return SendGet(YondelServer::MakeSecureURL(
        YondelServer::Main, "mobile_controller/query", "prop=%s&os=%s&session_id=%s", Escaped(_prop).c_str(),
        ServerCallText::OS().c_str(), ServerCallText::SessionID().c_str()));
}

CheckIsNewInstallByInviteOp::CheckIsNewInstallByInviteOp(const char* udid, uint64_t inviterId,
                                                         IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "CheckIsNewInstallByInvite",
                     OP_CHECK_IS_NEW_INSTALL_BY_INVITE),
      _udid(Text(udid)),
      _inviterId(inviterId) {}

// Only the device id is sent. The inviter's id stays in the operation, where the code handling the
// reply can get it through GetInviterId.
int CheckIsNewInstallByInviteOp::Execute() {
    const std::vector<unsigned char> body = ServerCallText::Json([this](JsonWriter& writer) {
        writer.StartObject();
        ServerCallText::WriteString(writer, "udid", _udid);
        writer.EndObject();
    });
    return SendPost(SessionOnly("mobile_controller/check_is_new_install_by_invite"), body);
}

// A reply that is not an object has to be turned away before FindMember, which asserts on other
// types. A missing member ends as false too, so false does not prove that the device is known.
bool CheckIsNewInstallByInviteOp::GetIsNewDevice() const {
    if (!reply.IsObject()) return false;
    const auto found = reply.FindMember("is_new_device");
    return found != reply.MemberEnd() && found->value.IsTrue();
}

// --- Entry operations ---

int YondelServer::EnterRandomMatchQueue(IRequestCallBack* callback, const void* context) {
    return Start<EnterRandomMatchQueueOp>(callback, context);
}
int YondelServer::LeaveRandomMatchQueue(IRequestCallBack* callback, const void* context) {
    return Start<LeaveRandomMatchQueueOp>(callback, context);
}
int YondelServer::SearchNoWaitRandomQueue(const char* newGameId, IRequestCallBack* callback,
                                          const void* context) {
    return Start<SearchNoWaitRandomQueueOp>(newGameId, callback, context);
}
int YondelServer::LeaveNoWaitRandomQueue(const char* gameId, const char* locale, IRequestCallBack* callback,
                                         const void* context) {
    return Start<LeaveNoWaitRandomQueueOp>(gameId, locale, callback, context);
}
int YondelServer::StoreAPNSToken(const char* token, IRequestCallBack* callback, const void* context) {
    return Start<StoreAPNSOp>(token, callback, context);
}
int YondelServer::StoreC2DMToken(const char* token, IRequestCallBack* callback, const void* context) {
    return Start<StoreC2DMOp>(token, callback, context);
}
int YondelServer::RemoveToken(const char* token, IRequestCallBack* callback, const void* context) {
    return Start<RemoveTokenOp>(token, callback, context);
}
int YondelServer::ResetNotificationBadge(const char* token, const char* os, IRequestCallBack* callback,
                                         const void* context) {
    return Start<ResetNotificationBadgeOp>(token, os, callback, context);
}
int YondelServer::SendPushNotification(uint64_t userId, const char* alert, const char* name, int badge,
                                       IRequestCallBack* callback, const void* context) {
    return Start<SendPushNotificationOp>(userId, alert, name, badge, callback, context);
}
// Both lists have the same type, so swapping them would still compile and send player ids as
// facebook_ids.
int YondelServer::SendBulkPushNotification(std::vector<uint64_t> userIds, std::vector<uint64_t> socialIds,
                                           const char* alert, const char* name, int badge,
                                           IRequestCallBack* callback, const void* context) {
    // Moving the lists into the constructor avoids copying them again. The operation is neither
    // deleted nor kept here.
    auto* op = new SendBulkPushNotificationOp(std::move(userIds), std::move(socialIds), alert, name, badge,
                                              callback, context);
    return op->Execute();
}
int YondelServer::InitViralGame(const char* gameId, int gameCount, const char* notifMsg,
                                IRequestCallBack* callback, const void* context) {
    return Start<InitViralGameOp>(gameId, gameCount, notifMsg, callback, context);
}
int YondelServer::LeaveFromViralPool(IRequestCallBack* callback, const void* context) {
    return Start<LeaveFromViralPoolOp>(callback, context);
}
int YondelServer::FetchDevicePushes(const char* token, long long after, IRequestCallBack* callback,
                                    const void* context) {
    return Start<DevicePushesOp>(token, after, callback, context);
}
int YondelServer::Query(const char* prop, IRequestCallBack* callback, const void* context) {
    return Start<QueryOp>(prop, callback, context);
}
int YondelServer::CheckIsNewInstallByInvite(const char* udid, uint64_t inviterId, IRequestCallBack* callback,
                                            const void* context, const std::string& earlierRequestId) {
    auto* op = new CheckIsNewInstallByInviteOp(udid, inviterId, callback, context);
    // The earlier id has to be in place before Execute starts the request, which is why the
    // operation is built here and not through Start. An empty string leaves the requestId as the
    // constructor set it.
    if (!earlierRequestId.empty()) op->requestId = earlierRequestId;
    return op->Execute();
}
