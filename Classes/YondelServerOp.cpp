/*
 * Carries one game-server call from its URL to the requester's answer. A subclass's Execute hands
 * the request to SendGet or SendPost, which add the request id and start the transport. The reply
 * arrives in HandleWebResponse, which sorts it by HTTP status and response type, lets a Parse
 * method fill the result fields, and ends in Finish, which calls back and deletes the object.
 * requestHandle ties these steps together: while it is not zero, the destructor still owes the
 * requester a callback.
 */
#include "YondelServerOp.h"

#include <algorithm>

#include "GameSettings.h"
#include "Helpers/util/HttpHeaderUtil.h"
#include "ServerBlob.h"
#include "base/Director.h"
#include "base/JsonReader.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "network/HttpResponse.h"

namespace {

constexpr size_t kMaxErrorNameLength = 255;

// The member of that name, or null; the object may be of any kind.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
    // RapidJSON's FindMember asserts on anything but an object, so other kinds are turned away
    // first. This lets callers pass a member such as error_details without checking its kind.
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

bool IsRetryWanted(YondelServer::ErrorCode code) {
    return code == YondelServer::ErrorServer || code == YondelServer::ErrorLock;
}

}  // namespace

YondelServerOp::YondelServerOp(IRequestCallBack* callback, const void* context, ResponseType type,
                               const char* name, typeServerOperations operation)
    : callback(callback), context(context), responseType(type), name(name), operation(operation) {
    // The id is drawn once per operation, not per send, so that repeats of the call can be
    // recognised as the same one. The name pointer is stored without copying its text, so it must
    // outlive the operation.
    if (ChangesServerState(operation)) requestId = YondelServer::NewRequestId();
}

// Decides which calls carry a request id. A code missing from the list falls to the default and
// counts as a read, so a new operation that changes state has to be added here.
bool YondelServerOp::ChangesServerState(typeServerOperations operation) {
    switch (operation) {
        case OP_PURCHASE_PRODUCT:
        case OP_STORE_PURCHASE:
        case OP_SPEND_COINS:
        case OP_CONSUME_ITEM:
        case OP_CREATE_EMAIL_ACCOUNT:
        case OP_EMAIL_LOGIN:
        case OP_CREATE_FACEBOOK_ACCOUNT:
        case OP_FACEBOOK_LOGIN:
        case OP_UPDATE_ACCOUNT:
        case OP_CREATE_BLOB:
        case OP_STORE_BLOB:
        case OP_APPEND_BLOB:
        case OP_CAS_BLOB:
        case OP_DESTROY_BLOB:
        case OP_UPDATE_CHALLENGE_LEADERBOARD:
        case OP_GRANT_CHALLENGE_MILESTONE_REWARD:
        case OP_STORE_APNS:
        case OP_STORE_C2DM:
        case OP_REMOVE_TOKEN:
        case OP_RESET_NOTIFICATION_BADGE:
        case OP_SEND_PUSH_NOTIFICATION:
        case OP_SEND_BULK_PUSH_NOTIFICATION:
        case OP_REQUEST_REWARD:
        case OP_REQUEST_BOMB_REWARD:
        case OP_FORGOT_PASSWORD:
        case OP_ENTER_RANDOM_MATCH_QUEUE:
        case OP_LEAVE_RANDOM_MATCH_QUEUE:
        case OP_SEARCH_NO_WAIT_RANDOM_QUEUE:
        case OP_LEAVE_NO_WAIT_RANDOM_QUEUE:
        case OP_SAVE_UNIQUE_DEVICE_ID:
        case OP_CHECK_IS_NEW_INSTALL_BY_INVITE:
        case OP_REMOVE_UNIQUE_DEVICE_ID:
        case OP_HEARTBEAT:
        case OP_INIT_VIRAL_GAME:
        case OP_LEAVE_FROM_VIRAL_POOL:
            return true;
        default:
            return false;
    }
}

YondelServerOp::~YondelServerOp() {
    // A handle that is still set means the call was in flight and Finish has not run. The
    // requester gets result 5 from here, when the subclass part is already destroyed, so virtual
    // calls made on the operation reach this class's own versions.
    if (requestHandle != 0) {
        requestHandle = 0;
        result = 5;
        if (callback != nullptr) callback->Callback(this, context);
    }
    // The operation owns the blob and frees it after the callback. A requester that wants to keep
    // the blob has to set this member to null before returning.
    delete blob;
}

// Status is judged before the body, so the parsers see 200 replies only. Finish deletes the
// operation, so nothing after it may touch a member.
void YondelServerOp::HandleWebResponse(const void* /*userData*/, const char* replyUrl, unsigned status,
                                       std::vector<char>* body, cocos2d::network::HttpResponse* response) {
    static const std::vector<char> kNoBody;
    const std::vector<char>& bytes = body != nullptr ? *body : kNoBody;
    httpStatus = static_cast<int>(status);
    url = replyUrl != nullptr ? replyUrl : "";
    if (status == WebRequest::kNoReplyStatus) {
        // The server may have carried the call out: the requester reads the state back.
        cocos2d::log("%s: ended without reply", name);
        result = 5;
        errorCode = YondelServer::ErrorUnknown;
    } else if (status == 400) {
        result = 2;
        errorCode = YondelServer::ErrorUnknown;
    } else if (status != 200) {
        // Any status other than 200 and 400 lands here, for example 204 as well as 503.
        EndAsRetryWanted(YondelServer::ErrorServer);
    } else if (responseType == ResponseRawBlob) {
        ParseRawBlob(bytes);
    } else if (responseType == ResponseHeaderBlob) {
        ParseHeaderBlob(bytes, response);
    } else {
        ParseJson(bytes);
    }
    Finish();
}

void YondelServerOp::ParseRawBlob(const std::vector<char>& body) {
    dataLength = static_cast<int>(body.size());
    if (blob != nullptr) {
        // A raw reply is read without its headers, so there is no revision to take over: the blob
        // gets 1, and the operation's own revision stays 0.
        blob->SetRevision(1);
        blob->SetData(body.data(), static_cast<int>(body.size()));
    }
    result = 1;
    errorCode = YondelServer::ErrorNone;
}

void YondelServerOp::ParseHeaderBlob(const std::vector<char>& body,
                                     cocos2d::network::HttpResponse* response) {
    std::string headerText;
    if (response != nullptr)
        headerText.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
    const HttpHeaderUtil headers(headerText);
    std::string error;
    // An error named in the headers wins over everything else: the body is not read and the blob
    // stays untouched.
    if (headers.GetValue("error_code", error)) {
        errorCode = YondelServer::ErrorStringToCode(error.c_str());
        errorName = error;
        result = 3;
        if (IsRetryWanted(errorCode)) EndAsRetryWanted(errorCode);
        return;
    }
    long long headerRevision = 0;
    if (!headers.GetValue("blob-revision", headerRevision)) {
        EndAsRetryWanted(YondelServer::ErrorServer);
        return;
    }
    // A body of another length than the reply names was cut on its way: no data, a failed read.
    int namedSize = 0;
    // A size header that cannot be read skips this check. A negative size turns into a huge
    // unsigned number in the cast, so it does not match the body either.
    if (headers.GetValue("blob-size", namedSize) && static_cast<size_t>(namedSize) != body.size()) {
        cocos2d::log("%s: the reply names %d bytes but brought %zu", name, namedSize, body.size());
        EndAsRetryWanted(YondelServer::ErrorServer);
        return;
    }
    revision = headerRevision;
    dataLength = static_cast<int>(body.size());
    if (blob != nullptr) {
        blob->SetRevision(revision);
        blob->SetData(body.data(), static_cast<int>(body.size()));
    }
    result = 1;
    errorCode = YondelServer::ErrorNone;
}

void YondelServerOp::ParseJson(const std::vector<char>& body) {
    // Parsed as a terminated text: bytes after a zero byte are not part of the reply.
    const size_t length = static_cast<size_t>(std::find(body.begin(), body.end(), '\0') - body.begin());
    // A reply that is valid JSON but an array or a plain value, such as [1], also ends with result
    // 4.
    if (!cocos2d::JsonReader::parse(body.data(), length, reply) || !reply.IsObject()) {
        result = 4;
        return;
    }
    // Success is assumed until the reply says otherwise. The signs of failure are tried in order:
    // error_code, then error_msg, then success being false; the first that has the right type
    // decides.
    result = 1;
    const rapidjson::Value* named = Member(reply, "error_code");
    const rapidjson::Value* errorMessage = Member(reply, "error_msg");
    const rapidjson::Value* success = Member(reply, "success");
    if (named != nullptr && named->IsString()) {
        errorName = named->GetString();
        errorCode = YondelServer::ErrorStringToCode(named->GetString());
        // This can replace errorCode with a more exact one, while errorName keeps the text the
        // server sent.
        if (errorCode == YondelServer::ErrorValidation) RefineValidationError();
        result = 3;
    } else if (errorMessage != nullptr && errorMessage->IsString()) {
        errorCode = YondelServer::ErrorStringToCode(errorMessage->GetString());
        result = 3;
    } else if (success != nullptr && success->IsBool() && !success->GetBool()) {
        errorCode = YondelServer::ErrorUnknown;
        result = 3;
    }
    // Read for failures too, so a refused write can still tell the requester the server's
    // revision. Numbers of the wrong type or range leave the fields as they were.
    const rapidjson::Value* size = Member(reply, "blob-size");
    if (size != nullptr && size->IsInt()) dataLength = size->GetInt();
    const rapidjson::Value* replyRevision = Member(reply, "blob-revision");
    if (replyRevision != nullptr && replyRevision->IsInt64()) revision = replyRevision->GetInt64();
    if (result == 3 && IsRetryWanted(errorCode)) EndAsRetryWanted(errorCode);
}

// Builds a finer error name from the first field that has a message: {"username": ["taken"]} under
// error_details gives "validation_username_taken". If that name has no code of its own, the
// general validation code stays and the later fields are not tried.
void YondelServerOp::RefineValidationError() {
    const rapidjson::Value* details = Member(reply, "error_details");
    if (details == nullptr) return;
    for (const char* field : {"username", "email", "password"}) {
        const rapidjson::Value* member = Member(*details, field);
        if (member == nullptr || !member->IsArray() || member->Empty() || !(*member)[0].IsString()) continue;
        std::string refined = std::string("validation_") + field + "_" + (*member)[0].GetString();
        if (refined.size() > kMaxErrorNameLength) refined.resize(kMaxErrorNameLength);
        const YondelServer::ErrorCode code = YondelServer::ErrorStringToCode(refined.c_str());
        if (code != YondelServer::ErrorUnknown) errorCode = code;
        return;
    }
}

void YondelServerOp::EndAsRetryWanted(YondelServer::ErrorCode code) {
    retryCount += 1;
    result = 3;
    errorCode = code;
}

void YondelServerOp::Finish() {
    // The handle is cleared before the delete, or the destructor would call the requester back.
    // The operation is already gone when relogin runs.
    if (errorCode == YondelServer::ErrorLogin) {
        requestHandle = 0;
        delete this;
        if (YondelServer::GetLinks().relogin) YondelServer::GetLinks().relogin();
        return;
    }
    // The handle is still set during the callback, so a requester that deleted the operation there
    // would be called a second time from the destructor. It is cleared afterwards for the same
    // reason.
    if (callback != nullptr) callback->Callback(this, context);
    requestHandle = 0;
    delete this;
}

// Returns the first of the two members that is a string, else fallbackText. The pointer leads into
// this operation, so a callback has to copy the text to keep it.
const char* YondelServerOp::ReplyString(const char* member, const char* otherMember) {
    for (const char* memberName : {member, otherMember}) {
        const rapidjson::Value* found = Member(reply, memberName);
        if (found != nullptr && found->IsString()) return found->GetString();
    }
    return fallbackText.c_str();
}

const char* YondelServerOp::GetEmailAddress() {
    return ReplyString("email_address", "mobile_email_address");
}

const char* YondelServerOp::GetPassword() {
    return ReplyString("password", "mobile_password");
}

void YondelServerOp::ShowRewards() {
    const rapidjson::Value* rewards = Member(reply, "reward_msg");
    if (rewards == nullptr || !rewards->IsArray()) return;
    std::string joined;
    for (const auto& element : rewards->GetArray()) {
        // Empty and non-string elements are skipped before the separator is added, so ["A", "",
        // "B"] becomes A and B with one blank line between them.
        if (!element.IsString() || element.GetStringLength() == 0) continue;
        if (!joined.empty()) joined += "\n\n";
        joined.append(element.GetString(), element.GetStringLength());
    }
    if (!joined.empty()) GameSettings::SetRewardString(joined);
}

int YondelServerOp::SendGet(const std::string& requestUrl) {
    const std::string sent = WithRequestId(requestUrl);
    // An empty URL means that the subclass or WithRequestId could not fit it into the limit.
    if (sent.empty()) return FailUnsent();
    return WebRequest::Get(sent.c_str(), this, nullptr, &requestHandle);
}

int YondelServerOp::SendPost(const std::string& requestUrl, const std::vector<unsigned char>& body) {
    const std::string sent = WithRequestId(requestUrl);
    if (sent.empty()) return FailUnsent();
    return WebRequest::Post(sent.c_str(), body.data(), static_cast<int>(body.size()), this, nullptr, nullptr,
                            &requestHandle);
}

// The transport re-sends the very same URL, so the id travels with every attempt of the call.
std::string YondelServerOp::WithRequestId(const std::string& requestUrl) const {
    if (requestUrl.empty() || requestId.empty()) return requestUrl;
    // The id is joined with "&", which presumes that the URL already has a query: "?a=1" and
    // "?a=1&" both become "?a=1&request_id=" and the id.
    const char* separator = requestUrl.back() == '&' ? "" : "&";
    std::string withId = requestUrl + separator + "request_id=" + GameSettings::Escape(requestId);
    // The limit is checked with the id included; a URL of exactly kMaxURLLength characters still
    // goes out.
    if (withId.size() > YondelServer::kMaxURLLength) return "";
    return withId;
}

int YondelServerOp::FailUnsent() {
    cocos2d::log("%s: the request does not fit in %zu characters and was not sent", name,
                 YondelServer::kMaxURLLength);
    requestHandle = 0;
    // Answered like any reply: later, on the main thread, never inside the caller's own call.
    cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
        [this] { HandleWebResponse(nullptr, "", WebRequest::kNoReplyStatus, nullptr, nullptr); });
    return 0;
}
