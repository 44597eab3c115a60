#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "WebRequest.h"
#include "YondelServer.h"

class ServerBlob;
class YondelServerOp;

// The requester of a game-server call. Called on the main thread with the finished operation, which
// is deleted right after the call returns.
class IRequestCallBack {
public:
    virtual ~IRequestCallBack() = default;
    virtual void Callback(YondelServerOp* op, const void* context) = 0;
};

// The codes of the calls; requesters switch on them.
enum typeServerOperations : int {
    OP_SERVER_TIME = 0,
    OP_GEO_IP = 1,
    OP_CURRENCY_BALANCE = 2,
    OP_PURCHASE_PRODUCT = 4,
    OP_SPEND_COINS = 5,
    OP_CONSUME_ITEM = 6,
    OP_CREATE_EMAIL_ACCOUNT = 7,
    OP_EMAIL_LOGIN = 8,
    OP_EMAIL_CHECK = 9,
    OP_CREATE_FACEBOOK_ACCOUNT = 10,
    OP_FACEBOOK_LOGIN = 12,
    OP_LOOKUP_USER = 15,
    OP_UPDATE_ACCOUNT = 17,
    OP_CREATE_BLOB = 18,
    OP_STORE_BLOB = 19,
    OP_READ_BLOB = 20,
    OP_APPEND_BLOB = 21,
    OP_CAS_BLOB = 23,
    OP_CAR_BLOB = 24,
    OP_GET_GAME_INIT_BLOB = 25,
    OP_DESTROY_BLOB = 26,
    OP_READ_CHALLENGE_DRAWING_BLOB = 27,
    OP_UPDATE_CHALLENGE_LEADERBOARD = 28,
    OP_GET_CHALLENGE_PLAYER_COUNT = 29,
    OP_GET_CHALLENGE_LEADERBOARD = 30,
    OP_GRANT_CHALLENGE_MILESTONE_REWARD = 31,
    OP_INVENTORY = 34,
    OP_STORE_APNS = 35,
    OP_STORE_C2DM = 36,
    OP_REMOVE_TOKEN = 37,
    OP_RESET_NOTIFICATION_BADGE = 38,
    OP_SEND_PUSH_NOTIFICATION = 39,
    OP_SEND_BULK_PUSH_NOTIFICATION = 40,
    OP_LOOKUP_FACEBOOK_USERS = 41,
    OP_REQUEST_REWARD = 42,
    OP_REQUEST_BOMB_REWARD = 43,
    OP_FORGOT_PASSWORD = 47,
    OP_ENTER_RANDOM_MATCH_QUEUE = 49,
    OP_LEAVE_RANDOM_MATCH_QUEUE = 50,
    OP_SEARCH_NO_WAIT_RANDOM_QUEUE = 51,
    OP_LEAVE_NO_WAIT_RANDOM_QUEUE = 53,
    OP_SAVE_UNIQUE_DEVICE_ID = 58,
    OP_REMOVE_UNIQUE_DEVICE_ID = 59,
    OP_QUERY = 61,
    OP_CHECK_IS_NEW_INSTALL_BY_INVITE = 62,
    OP_HEARTBEAT = 63,
    OP_INIT_VIRAL_GAME = 65,
    OP_LEAVE_FROM_VIRAL_POOL = 66,
    OP_DEVICE_PUSHES = 67,
    OP_STORE_PURCHASE = 72,
};

// One game-server call: sends its request, turns the reply into a result, an error code, a revision
// and a JSON reply or blob bytes, calls its requester back once and deletes itself.
//
// result: 1 success; 2 HTTP 400; 3 the server reported an error (errorCode says which; a reply that
// asked for the call to be made again - "server", "lock", another HTTP status, a blob reply without a
// revision - comes back as 3 with errorCode 2 or 18); 4 a JSON reply that is no JSON object; 5 the call
// ended without a reply (the transport gave up, the URL could not be built, or the operation was
// deleted in flight), so the server may or may not have carried it out. Error "login" deletes the
// operation without a callback and logs in again.
class YondelServerOp : public WebRequest::IResponseHandler {
public:
    enum ResponseType : int { ResponseJson = 0, ResponseHeaderBlob = 1, ResponseRawBlob = 2 };

    YondelServerOp(IRequestCallBack* callback, const void* context, ResponseType type, const char* name,
                   typeServerOperations operation);
    YondelServerOp(const YondelServerOp&) = delete;
    YondelServerOp& operator=(const YondelServerOp&) = delete;

    void HandleWebResponse(const void* userData, const char* url, unsigned status, std::vector<char>* body,
                           cocos2d::network::HttpResponse* response) override;
    ~YondelServerOp() override;
    virtual const char* GetEmailAddress();
    virtual const char* GetPassword();
    virtual void ShowRewards();
    // Builds the URL and body and starts the request; returns the request handle (0 when none is out).
    virtual int Execute() = 0;

    int requestHandle = 0;
    IRequestCallBack* callback = nullptr;
    const void* context = nullptr;
    int result = 0;
    int httpStatus = 0;
    int retryCount = 0;
    int dataLength = 0;
    // A blob's revision, read whole: the server keeps 64 bits.
    long long revision = 0;
    YondelServer::ErrorCode errorCode = YondelServer::ErrorNone;
    // The error as a blob reply named it: "revision_match" and "revision_mismatch" share a code.
    std::string errorName;
    rapidjson::Document reply;
    ServerBlob* blob = nullptr;
    ResponseType responseType = ResponseJson;
    std::string url;
    const char* name = "";
    typeServerOperations operation = OP_SERVER_TIME;
    std::string fallbackText;
    // Sent as the last parameter "request_id" with every attempt of a call that changes state on the
    // server, so that a repeat is answered, not carried out again; empty for calls that only read.
    std::string requestId;

    static bool ChangesServerState(typeServerOperations operation);

protected:
    // Start the request; an empty URL (one that did not fit) ends the call without a reply instead.
    int SendGet(const std::string& requestUrl);
    int SendPost(const std::string& requestUrl, const std::vector<unsigned char>& body);

private:
    int FailUnsent();
    std::string WithRequestId(const std::string& requestUrl) const;
    const char* ReplyString(const char* member, const char* otherMember);
    void ParseRawBlob(const std::vector<char>& body);
    void ParseHeaderBlob(const std::vector<char>& body, cocos2d::network::HttpResponse* response);
    void ParseJson(const std::vector<char>& body);
    void RefineValidationError();
    // A reply that asked for the call to be made again: nothing re-sends it, so it ends as a failure.
    void EndAsRetryWanted(YondelServer::ErrorCode code);
    void Finish();
};
