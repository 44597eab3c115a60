#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TrackingQueue.h"
#include "WebRequest.h"
#include "XCall.h"
#include "base/Ref.h"

namespace cocos2d {
class EventListenerCustom;
}

// The client of the tracking web API: gets the device its player id and anonymous identity, renews
// the token the experiments client sends, and sends the queued calls in batches of at most 100 calls
// and at most the service's limit of bytes; a call beyond the service's limits for one call is dropped
// and logged, so that it takes no batch down with it. A call carries the ids of the account that made
// it, fixed when it is queued, and a batch holds the calls of one account.
// One request is in flight at a time; a failed one (no reply, a 5xx, a reply that does not read)
// goes again as it was, same bytes and request id, after 1, 2, 4 ... 60 s of scheduler time, so the
// service stores every call once; a refused batch (4xx) is dropped. The calls and the batch in flight
// wait in a queue file, so a restart of the game loses none of them; calls of the current frame are
// written to it once per frame, and when the director is reset as the game ends.
class XTRackWebInterface : public WebRequest::IResponseHandler, public cocos2d::Ref {
public:
    static constexpr size_t kMaxBatchCalls = 100;
    static constexpr float kFirstRetrySeconds = 1.0f;
    static constexpr float kLongestRetrySeconds = 60.0f;
    static constexpr size_t kPasswordLength = 10;

    // Gives 32 random bits for the registration password; the system's random source unless a test
    // replaces it (an empty function puts it back).
    static void SetRandomSource(std::function<uint32_t()> source);

    // queuePath: the queue file. Reads the stored identity from the settings and fires
    // XidLoadedEvent for a stored player id.
    explicit XTRackWebInterface(const std::string& queuePath);
    ~XTRackWebInterface() override;

    // Queued in memory until the next Execute (or the end of the game) writes it to the queue file.
    void AddCall(const XCall& call);
    void AddCall(XCall::Queued call);

    // The send step, once per frame; returns the handle of the request in flight, 0 when none.
    virtual int Execute();
    // Scheduler time passing, for the waits between failed requests.
    void Advance(float seconds);
    void HandleWebResponse(const void* userData, const char* url, unsigned status, std::vector<char>* body,
                           cocos2d::network::HttpResponse* response) override;

    // The player id the calls are sent with; known from now on.
    void SetPlayerId(const std::string& id);
    const std::string& GetPlayerId() const { return _playerId; }
    bool IsPlayerIdKnown() const { return _playerIdKnown; }
    void SetSnUserId(const std::string& id) { _snUserId = id; }
    const std::string& GetSnUserId() const { return _snUserId; }
    bool IsTokenValid() const { return _tokenValid; }
    bool IsRequestInFlight() const { return _inFlight != Request::None; }
    // Whether calls wait to be handed to the service: in memory, in the queue file or in a batch.
    bool HasWaitingCalls();

    struct BatchRequest {
        std::string requestId;
        // The form body: "payload=", the escaped JSON, "&version=1.2".
        std::string body;
    };
    // The batch to send: the one kept unanswered, built again as it was, else the next queued calls,
    // kept with a new request id; none when nothing waits or the queue file refused.
    std::optional<BatchRequest> NextBatch();
    // The service has the batch: it is forgotten.
    void BatchDelivered();
    // Writes the calls held in memory to the queue file.
    void FlushPending();

private:
    enum class Request { None, Register, Renew, Batch };

    void LoadXID();
    void IssueToken();
    void SendBatch();
    bool NeedsToken() const;
    // Sends over the configured scheme only; false when the root URL has another.
    bool SendGet(Request kind, const std::string& json, const std::string& requestId);
    void Failed();
    void Succeeded();
    void OnRegistered(const std::string& body);
    void OnToken(const std::string& body);
    void OnBatch(unsigned status, const std::string& body);

    // The arguments every call gets at send time, as JSON members; with the player id first when
    // withPlayerId.
    std::string SendTimeMembers(bool withPlayerId) const;
    // The ids of the account playing now, which a call made now carries.
    TrackingQueue::Maker CurrentMaker() const;
    // The ids a stored call goes under: its own, those of the device once it has its player id for a
    // call made before, today's for a call queued without ids by an earlier version.
    TrackingQueue::Maker SendingMaker(const TrackingQueue::Maker& stored) const;
    // The token object that ends a batch; the app secret is written only here, never to the queue.
    std::string TokenJson(const std::string& snId) const;
    // The body of the batch over the stored calls up to its last one; how many calls it holds, and in
    // last the sequence of the last call read (sent or dropped as never sendable).
    // A new batch (oneMaker) ends before the first call of another account than its first call's.
    size_t BuildBody(const std::vector<TrackingQueue::Call>& stored, const TrackingQueue::Batch& batch,
                     bool oneMaker, std::string& body, long long& last) const;
    void ListenForReset();

    std::unique_ptr<TrackingQueue> _queue;
    std::vector<TrackingQueue::Call> _pending;
    cocos2d::EventListenerCustom* _resetListener = nullptr;
    size_t _dropped = 0;
    Request _inFlight = Request::None;
    int _handle = 0;
    float _retryWait = 0.0f;
    float _nextRetry = kFirstRetrySeconds;

    std::string _appId;
    std::string _appSecret;
    bool _playerIdKnown = false;
    std::string _playerId;
    bool _needsRegistration = false;
    bool _tokenValid = false;
    std::string _anonUserId;
    std::string _token;
    // Seconds of server time; 0 when the service gave none.
    unsigned long long _tokenExpires = 0;
    std::string _password;
    std::string _registerRequestId;
    std::string _renewRequestId;
    std::string _snUserId;
};
