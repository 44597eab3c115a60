/*
 * Turns account requests into signed calls to the main service. The YondelServer functions at the
 * end pass their arguments to ServerCallText::Start, naming the operation class to use. An
 * operation copies its input when constructed, and its Execute builds the URL, with a JSON body
 * for the posts, and returns what SendGet or SendPost returns. Session id, locale and app version
 * are read in Execute, so they are the values current when the call is made rather than when the
 * operation was created. Replies go to the requester's callback, except that the e-mail check puts
 * its own guard in between.
 */
#include "AccountOps.h"

#include <cstdlib>

#include "FacebookImpl.h"
#include "GameSettings.h"
#include "ServerCallText.h"
#include "Util.h"

using ServerCallText::Escaped;

namespace {

// Building a std::string from a null pointer is undefined, so null becomes an empty text. The
// operations below then need to test for emptiness alone.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

// A user id that is empty or doesn't start with a number parses as 0, and the login calls send
// that 0 as it is.
uint64_t SocialID() {
    return std::strtoull(FacebookImpl::GetInstance()->GetUserID().c_str(), nullptr, 10);
}

}  // namespace

// --- E-mail accounts ---

CreateEmailAccountOp::CreateEmailAccountOp(const char* email, IRequestCallBack* callback, const void* context,
                                           std::string earlierRequestId)
    : YondelServerOp(callback, context, ResponseJson, "CreateEmailAccount", OP_CREATE_EMAIL_ACCOUNT),
      _email(Text(email)) {
    // Set just when an earlier id was given; otherwise requestId is left as it was.
    if (!earlierRequestId.empty()) requestId = std::move(earlierRequestId);
}

// Escaping keeps a typed character from being read as part of the query: an & inside the address
// goes out as %26 instead of starting a new parameter. The temporary strings behind the c_str()
// pointers last until the whole call expression ends, so they outlive the formatting.
int CreateEmailAccountOp::Execute() {
    return SendGet(YondelServer::MakeSecureSignedLoginURL(
        YondelServer::Main, "mobile_controller/create_email_login",
        "email_address=%s&locale=%s&app_version=%d", Escaped(_email).c_str(),
        ServerCallText::Locale().c_str(), ServerCallText::AppVersion()));
}

namespace {

// Shared by the real login and the address check, so the server sees the same kind of request from
// both and its answers can be compared.
std::string LoginURL(const std::string& email, const std::string& password) {
    return YondelServer::MakeSecureSignedLoginURL(
        YondelServer::Main, "mobile_controller/login",
        "email_address=%s&password=%s&locale=%s&app_version=%d", Escaped(email).c_str(),
        Escaped(password).c_str(), ServerCallText::Locale().c_str(), ServerCallText::AppVersion());
}

}  // namespace

EmailLoginOp::EmailLoginOp(const char* email, const char* password, IRequestCallBack* callback,
                           const void* context)
    : YondelServerOp(callback, context, ResponseJson, "EmailLogin", OP_EMAIL_LOGIN),
      _email(Text(email)),
      _password(Text(password)) {}

int EmailLoginOp::Execute() {
    return SendGet(LoginURL(_email, _password));
}

// The base class is constructed before _guard, so at that point its address may be stored but not
// called through. The guard lives inside the operation and so must not be used after the operation
// is gone. The name passed on is the same as the real login's; OP_EMAIL_CHECK is what
// distinguishes the two.
EmailCheckOp::EmailCheckOp(const char* email, IRequestCallBack* callback, const void* context)
    : YondelServerOp(&_guard, context, ResponseJson, "EmailLogin", OP_EMAIL_CHECK),
      _email(Text(email)),
      _guard(callback) {}

int EmailCheckOp::Execute() {
    return SendGet(LoginURL(_email, ""));
}

void EmailCheckOp::Guard::Callback(YondelServerOp* op, const void* context) {
    // The operation itself is rewritten, before the requester sees it, so later readers of op find
    // the changed answer too. SetObject leaves the reply an empty object, on which looking up a
    // member is still valid but finds nothing. Other results pass through untouched.
    if (op->result == 1) {
        op->result = 3;
        op->errorCode = YondelServer::ErrorInvalidPassword;
        op->reply.SetObject();
    }
    // The requester may be null, when nobody waits for the answer.
    if (_requester != nullptr) _requester->Callback(op, context);
}

// --- Social-network accounts ---

FacebookLoginOp::FacebookLoginOp(IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "FacebookLogin", OP_FACEBOOK_LOGIN),
      _accessToken(FacebookImpl::GetInstance()->GetAccessToken()),
      _socialId(SocialID()),
      _email(FacebookImpl::GetInstance()->GetEmailAddress()),
      _name(Util::GetFacebookName()) {}

// Token, id, address and name are the ones captured by the constructor, so they belong together
// even if the network session changes before this runs. The cast makes the id match %llu on
// platforms where uint64_t is unsigned long.
int FacebookLoginOp::Execute() {
    return SendGet(YondelServer::MakeSecureSignedLoginURL(
        YondelServer::Main, "mobile_controller/facebook_login",
        "snid=1&fb_access_token=%s&fbid=%llu&email=%s&fb_username=%s&locale=%s&app_version=%d",
        Escaped(_accessToken).c_str(), static_cast<unsigned long long>(_socialId), Escaped(_email).c_str(),
        Escaped(_name).c_str(), ServerCallText::Locale().c_str(), ServerCallText::AppVersion()));
}

CreateFacebookAccountOp::CreateFacebookAccountOp(IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "CreateFacebookAccount", OP_CREATE_FACEBOOK_ACCOUNT),
      _accessToken(FacebookImpl::GetInstance()->GetAccessToken()),
      _socialId(SocialID()),
      _email(FacebookImpl::GetInstance()->GetEmailAddress()),
      _name(Util::GetFacebookName()) {}

// Differs from the login call by also sending the current session id and the login variant. The
// format has eight placeholders filled by position, so a new parameter needs its argument at the
// same place in the list.
int CreateFacebookAccountOp::Execute() {
    return SendGet(YondelServer::MakeSecureSignedLoginURL(
        YondelServer::Main, "mobile_controller/create_facebook_login",
        "snid=1&fb_access_token=%s&session_id=%s&fbid=%llu&email=%s&fb_username=%s&locale=%s&app_version=%d&"
        "login_variant=%d",
        Escaped(_accessToken).c_str(), ServerCallText::SessionID().c_str(),
        static_cast<unsigned long long>(_socialId), Escaped(_email).c_str(), Escaped(_name).c_str(),
        ServerCallText::Locale().c_str(), ServerCallText::AppVersion(), GameSettings::GetLoginVariant()));
}

// --- Account details ---

UpdateAccountOp::UpdateAccountOp(const char* userName, const char* email, const char* password,
                                 IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "UpdateAccount", OP_UPDATE_ACCOUNT),
      _userName(Text(userName)),
      _email(Text(email)),
      _password(Text(password)) {}

int UpdateAccountOp::Execute() {
    // Every piece starts with & because it is appended after the session id. A user name "owl"
    // with the password "p&q" gives "&username=owl&password=p%26q"; with nothing to change, the
    // request holds the session id alone.
    std::string changes;
    if (!_email.empty()) changes += "&email=" + Escaped(_email);
    if (!_userName.empty()) changes += "&username=" + Escaped(_userName);
    if (!_password.empty()) changes += "&password=" + Escaped(_password);
    // The limit applies to the escaped text including the parameter names. "&password=" takes 10
    // characters, so on its own a password of 501 plain letters just fits at 511 and one of 502
    // doesn't. Characters that need escaping count three times. SendGet's result for the empty URL
    // is returned to the caller like that of a real request.
    if (changes.size() > kMaxChangesLength) return SendGet("");
    return SendGet(YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/update_account",
                                                     "session_id=%s%s", ServerCallText::SessionID().c_str(),
                                                     changes.c_str()));
}

ForgotPasswordOp::ForgotPasswordOp(const char* email, IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "ForgotPassword", OP_FORGOT_PASSWORD),
      _email(Text(email)) {}

// No session id is sent, so the request doesn't depend on the player being logged in.
int ForgotPasswordOp::Execute() {
    return SendGet(YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/forgot_password",
                                                     "email=%s", Escaped(_email).c_str()));
}

// --- Lookups ---

LookupUserOp::LookupUserOp(uint64_t socialId, const char* userName, const char* email,
                           IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "LookupUser", OP_LOOKUP_USER),
      _socialId(socialId),
      _userName(Text(userName)),
      _email(Text(email)) {}

int LookupUserOp::Execute() {
    const char* path = "mobile_controller/mobile_user_lookup";
    // Kept in a local so that the pointer from c_str() stays valid in whichever branch is taken.
    const std::string session = ServerCallText::SessionID();
    // An id of 0 means none was given. The first detail present decides the lookup and the rest
    // are ignored; type tells the server how to read lookup_id.
    if (_socialId != 0) {
        return SendGet(YondelServer::MakeSecureSignedURL(YondelServer::Main, path,
                                                         "type=facebook_id&lookup_id=%lld&session_id=%s",
                                                         static_cast<long long>(_socialId), session.c_str()));
    }
    if (!_userName.empty()) {
        return SendGet(YondelServer::MakeSecureSignedURL(YondelServer::Main, path,
                                                         "type=username&lookup_id=%s&session_id=%s",
                                                         Escaped(_userName).c_str(), session.c_str()));
    }
    if (!_email.empty()) {
        return SendGet(YondelServer::MakeSecureSignedURL(YondelServer::Main, path,
                                                         "type=email&lookup_id=%s&session_id=%s",
                                                         Escaped(_email).c_str(), session.c_str()));
    }
    // Reached when there is no id, name or address, for instance after LookupUserByEmail with a
    // null address. The request still goes out, carrying just the session id.
    return SendGet(
        YondelServer::MakeSecureSignedURL(YondelServer::Main, path, "session_id=%s", session.c_str()));
}

// The ids are copied, so the caller's array may go away once the constructor returns. A non-null
// pointer must have count readable entries; a null one gives an empty list whatever the count
// says.
LookupFacebookUsersOp::LookupFacebookUsersOp(const uint64_t* socialIds, unsigned count,
                                             IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "LookupFacebookUsers", OP_LOOKUP_FACEBOOK_USERS),
      _socialIds(socialIds != nullptr ? std::vector<uint64_t>(socialIds, socialIds + count)
                                      : std::vector<uint64_t>()) {}

int LookupFacebookUsersOp::Execute() {
    // The body is a bare array of numbers: ids 12 and 7 become [12,7], and an empty list becomes
    // [].
    const std::vector<unsigned char> body = ServerCallText::Json([this](ServerCallText::JsonWriter& writer) {
        writer.StartArray();
        for (const uint64_t id : _socialIds) writer.Uint64(id);
        writer.EndArray();
    });
    return SendPost(YondelServer::MakeSecureSignedURL(
                        YondelServer::Main, "mobile_controller/multi_fb_mobile_user_lookup",
                        "session_id=%s&elibgible_players=1", ServerCallText::SessionID().c_str()),
                    body);
}

GeoIPOp::GeoIPOp(IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "GeoIP", OP_GEO_IP) {}

// Unlike the lookups above, this reads no session id.
int GeoIPOp::Execute() {
    return SendGet(
        YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/default_sn", "%s", ""));
}

// --- Device ids ---

SaveUniqueDeviceIDOp::SaveUniqueDeviceIDOp(const char* udid, IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "SaveUniqueDeviceID", OP_SAVE_UNIQUE_DEVICE_ID),
      _udid(Text(udid)) {}

int SaveUniqueDeviceIDOp::Execute() {
    const std::vector<unsigned char> body = ServerCallText::Json([this](ServerCallText::JsonWriter& writer) {
        writer.StartObject();
        writer.Key("user_id");
        // The user id is read when the call is made, not when the operation is created. For user
        // 42 and device "abc" the body is {"user_id":42,"udid":"abc"}.
        writer.Uint64(GameSettings::GetMobileUserID());
        ServerCallText::WriteString(writer, "udid", _udid);
        writer.EndObject();
    });
    return SendPost(YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/save_device_id",
                                                      "session_id=%s", ServerCallText::SessionID().c_str()),
                    body);
}

RemoveUniqueDeviceIDOp::RemoveUniqueDeviceIDOp(const char* udid, IRequestCallBack* callback,
                                               const void* context)
    : YondelServerOp(callback, context, ResponseJson, "RemoveUniqueDeviceID", OP_REMOVE_UNIQUE_DEVICE_ID),
      _udid(Text(udid)) {}

int RemoveUniqueDeviceIDOp::Execute() {
    // Names just the device, as in {"udid":"abc"}; the player is identified by the session id in
    // the URL and not by a user id in the body.
    const std::vector<unsigned char> body = ServerCallText::Json([this](ServerCallText::JsonWriter& writer) {
        writer.StartObject();
        ServerCallText::WriteString(writer, "udid", _udid);
        writer.EndObject();
    });
    return SendPost(
        YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/remove_device_id",
                                          "session_id=%s", ServerCallText::SessionID().c_str()),
        body);
}

// --- Entry operations ---

using ServerCallText::Start;

int YondelServer::CreateEmailAccount(const char* email, IRequestCallBack* callback, const void* context,
                                     const std::string& earlierRequestId) {
    // The arguments have to follow the operation's constructor, whose order is not always that of
    // the entry function.
    return Start<CreateEmailAccountOp>(email, callback, context, earlierRequestId);
}
int YondelServer::DoEmailLogin(const char* email, const char* password, IRequestCallBack* callback,
                               const void* context) {
    return Start<EmailLoginOp>(email, password, callback, context);
}
int YondelServer::DoFrictionlessLogin(IRequestCallBack* callback, const void* context) {
    // Logs in with the credentials saved in the settings, which are sent without testing whether
    // there are any. The two locals end with this function, which is why EmailLoginOp must keep
    // copies rather than pointers.
    const std::string email = GameSettings::GetEmailLogin();
    const std::string password = GameSettings::GetEmailLoginPassword();
    return Start<EmailLoginOp>(email.c_str(), password.c_str(), callback, context);
}
int YondelServer::DoEmailCheck(const char* email, IRequestCallBack* callback, const void* context) {
    // The callback given here is reached through EmailCheckOp::Guard, so a requester doesn't see
    // result 1 from this call.
    return Start<EmailCheckOp>(email, callback, context);
}
int YondelServer::DoFacebookLogin(IRequestCallBack* callback, const void* context) {
    return Start<FacebookLoginOp>(callback, context);
}
int YondelServer::CreateFacebookAccount(IRequestCallBack* callback, const void* context) {
    return Start<CreateFacebookAccountOp>(callback, context);
}
int YondelServer::SetUserName(const char* userName, IRequestCallBack* callback, const void* context) {
    // The null address and password become empty texts, which Execute leaves out, so the user name
    // is the one detail sent for change.
    return Start<UpdateAccountOp>(userName, static_cast<const char*>(nullptr),
                                  static_cast<const char*>(nullptr), callback, context);
}
int YondelServer::UpdateAccount(const char* userName, const char* email, const char* password,
                                IRequestCallBack* callback, const void* context) {
    return Start<UpdateAccountOp>(userName, email, password, callback, context);
}
int YondelServer::ForgotPasswordRequest(const char* email, IRequestCallBack* callback, const void* context) {
    return Start<ForgotPasswordOp>(email, callback, context);
}
int YondelServer::LookupUserByFacebookID(uint64_t socialId, IRequestCallBack* callback, const void* context) {
    // The unused keys are passed as empty texts. An id of 0 would not select the id lookup and
    // would end in the request without a lookup key.
    return Start<LookupUserOp>(socialId, "", "", callback, context);
}
int YondelServer::LookupUserByEmail(const char* email, IRequestCallBack* callback, const void* context) {
    // The zero id and empty name make Execute pass over both earlier branches and look up by
    // address. LookupUserByName relies on the same rule for its id; its address would be ignored
    // anyway once a name is present.
    return Start<LookupUserOp>(uint64_t{0}, "", email, callback, context);
}
int YondelServer::LookupUserByName(const char* userName, IRequestCallBack* callback, const void* context) {
    return Start<LookupUserOp>(uint64_t{0}, userName, "", callback, context);
}
int YondelServer::LookupFacebookUsers(const uint64_t* socialIds, unsigned count, IRequestCallBack* callback,
                                      const void* context) {
    // count is the number of ids in the array, not its size in bytes.
    return Start<LookupFacebookUsersOp>(socialIds, count, callback, context);
}
int YondelServer::GetGeoIPSetting(IRequestCallBack* callback, const void* context) {
    return Start<GeoIPOp>(callback, context);
}
int YondelServer::SaveUniqueDeviceID(const char* udid, IRequestCallBack* callback, const void* context) {
    return Start<SaveUniqueDeviceIDOp>(udid, callback, context);
}
int YondelServer::RemoveUniqueDeviceID(const char* udid, IRequestCallBack* callback, const void* context) {
    return Start<RemoveUniqueDeviceIDOp>(udid, callback, context);
}
