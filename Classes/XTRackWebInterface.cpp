/*
 * Drives a small state machine that registers the device, keeps a token fresh and posts queued
 * calls in batches, one request at a time. Execute picks the next step from the registration,
 * token and player id flags; the reply comes back through HandleWebResponse, which clears the
 * in-flight mark and passes the text to the handler for that request. A reply that reads well
 * leads straight to the next Execute, while a failure sets a growing wait that Advance counts
 * down. Calls pass from memory to the queue, and a batch is recorded there before it is posted.
 */
#include "XTRackWebInterface.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>

#include "EventManager.h"
#include "ExperimentManager.h"
#include "GameSettings.h"
#include "TrackingReply.h"
#include "Util.h"
#include "XTracker.h"
#include "XidLoadedEvent.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "tracking/TrackingApps.h"
#include "tracking/TrackingLimits.h"

namespace {

// Held while the source runs, so a replacement source must not call SetRandomSource itself: the
// mutex is not recursive.
std::mutex sXwebRandomMutex;
std::function<uint32_t()> sXwebRandomSource;

uint32_t xwebSystemRandom() {
    std::lock_guard<std::mutex> lock(sXwebRandomMutex);
    if (sXwebRandomSource) return sXwebRandomSource();
    static std::random_device device;
    return device();
}

std::string xwebGenPassword() {
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string password;
    for (size_t i = 0; i < XTRackWebInterface::kPasswordLength; ++i)
        password += kChars[xwebSystemRandom() % 62];
    return password;
}

// Every byte but ASCII letters, digits, "-", ".", "_" and "~" as "%" and two upper-case hex digits.
// Batches are escaped whole every time one is built: each byte's escape comes from a table and is
// copied whole, the output advancing by its length.
struct XwebEscape {
    char bytes[4];
    size_t length;
};

// Appends, so text must not be the same string as out, which is resized before text is read. A
// space, byte 0x20, becomes %20.
void xwebUrlEscapeTo(std::string& out, const std::string& text) {
    static const auto kEscapes = [] {
        static const char kHex[] = "0123456789ABCDEF";
        std::array<XwebEscape, 256> escapes{};
        for (int c = 0; c < 256; ++c) {
            if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
                escapes[c] = {{static_cast<char>(c), 0, 0, 0}, 1};
            } else {
                escapes[c] = {{'%', kHex[c >> 4], kHex[c & 15], 0}, 3};
            }
        }
        return escapes;
    }();
    const size_t start = out.size();
    // One spare byte: every escape is copied with four.
    out.resize(start + text.size() * 3 + 1);
    // Taken after the resize, which may move the storage. For two bytes of text 7 bytes are
    // reserved: the second copy starts at 3 at the latest and ends at 7, and the closing resize
    // cuts off what was not used.
    char* next = out.data() + start;
    for (unsigned char c : text) {
        std::memcpy(next, kEscapes[c].bytes, 4);
        next += kEscapes[c].length;
    }
    out.resize(static_cast<size_t>(next - out.data()));
}

std::string xwebUrlEscape(const std::string& text) {
    std::string out;
    xwebUrlEscapeTo(out, text);
    return out;
}

using XwebTrackWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void xwebWriteTrackText(XwebTrackWriter& writer, const std::string& text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// "key":"value" with both texts escaped.
std::string xwebMember(const char* key, const std::string& value) {
    rapidjson::StringBuffer buffer;
    XwebTrackWriter writer(buffer);
    // A writer writes one value at its root: the pair is written as an object, its braces cut off.
    writer.StartObject();
    writer.Key(key);
    xwebWriteTrackText(writer, value);
    writer.EndObject();
    // For xid and 42 the buffer holds {"xid":"42"}, 12 bytes, of which the inner 10 are kept.
    return std::string(buffer.GetString() + 1, buffer.GetSize() - 2);
}

// {"calls":[{"method":M,"args":{k:v,...}}]} of one call with text arguments.
std::string xwebOneCallJson(const char* method,
                            const std::vector<std::pair<std::string, std::string>>& args) {
    XCall call(method, false);
    for (const auto& [key, value] : args) call.AddArg(key, value);
    std::string json = "{\"calls\":[";
    call.Concat(json);
    return json + "]}";
}

// Names no text of the call: only that one was dropped, and its size.
void xwebLogUnsendable(const XCall::Queued& call) {
    cocos2d::log("tracking: a call the service cannot take was dropped (%zu bytes)", call.json.size());
}

void xwebPickEdition(std::string& appId, std::string& secret) {
    const TrackingApps::App* app = &TrackingApps::kEditionC;
    if (GameSettings::GetIsQABuild() || GameSettings::GetIsFreeVersion()) {
        app = &TrackingApps::kEditionA;
    } else if (Util::IsIpadNewVersionDevice()) {
        app = &TrackingApps::kEditionB;
    }
    appId = app->id;
    secret = app->secret;
}

}  // namespace

void XTRackWebInterface::SetRandomSource(std::function<uint32_t()> source) {
    std::lock_guard<std::mutex> lock(sXwebRandomMutex);
    sXwebRandomSource = std::move(source);
}

XTRackWebInterface::XTRackWebInterface(const std::string& queuePath)
    : _queue(std::make_unique<TrackingQueue>(queuePath)) {
    xwebPickEdition(_appId, _appSecret);
    if (!GameSettings::GetIsLoggedIntoFacebook() && GameSettings::GetMobileUserID() != 0)
        _snUserId = std::to_string(GameSettings::GetMobileUserID());
    if (GameSettings::GetXID() != 0) {
        _playerId = std::to_string(GameSettings::GetXID());
        _playerIdKnown = true;
        XidLoadedEvent event(_playerId);
        EventManager::GetInstance()->FireEvent(&event);
    }
    _anonUserId = GameSettings::GetAnonUserID();
    _token = GameSettings::GetAnonToken();
    _password = GameSettings::GetAnonUserPassword();
    // One missing part is enough to register anew. A device that kept its player id but lost its
    // password registers again, and OnRegistered then leaves the known id alone.
    _needsRegistration = !_playerIdKnown || _anonUserId.empty() || _password.empty();
    _tokenValid =
        !_needsRegistration && !_token.empty() &&
        !GameSettings::GetIsAnonTokenExpired(static_cast<unsigned long long>(YondelServer::GetNow()));
    if (_tokenValid) _tokenExpires = GameSettings::GetAnonTokenExpiry();
    if (_needsRegistration) _password.clear();
    ListenForReset();
    Execute();
}

XTRackWebInterface::~XTRackWebInterface() {
    if (_resetListener != nullptr)
        cocos2d::Director::getInstance()->getEventDispatcher()->removeEventListener(_resetListener);
}

void XTRackWebInterface::ListenForReset() {
    // The game ends through the director's reset, after the running scene has exited: the calls of
    // that last frame go to the queue file and are sent at the next start. The reset drops every
    // listener right after telling them.
    _resetListener = cocos2d::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        cocos2d::Director::EVENT_RESET, [this](cocos2d::EventCustom* /*event*/) {
            _resetListener = nullptr;
            FlushPending();
        });
}

bool XTRackWebInterface::NeedsToken() const {
    if (!_tokenValid) return true;
    // An expiry of 0 counts as no expiry. The second of expiry itself counts as expired: with
    // 1000, a clock at 999 keeps the token and 1000 renews it.
    return _tokenExpires != 0 && static_cast<unsigned long long>(YondelServer::GetNow()) >= _tokenExpires;
}

void XTRackWebInterface::AddCall(const XCall& call) {
    AddCall(call.ToQueued());
}

// The ids go with the call from here on: a player who logs out before it is sent does not hand his
// counts to the next one.
void XTRackWebInterface::AddCall(XCall::Queued call) {
    if (!call.withinLimits) return xwebLogUnsendable(call);
    _pending.push_back(TrackingQueue::Call{0, std::move(call), CurrentMaker()});
}

namespace {

// Stands for the ids of a device that has no player id yet: nobody was logged in.
const char kDeviceMaker[] = "device";

}  // namespace

TrackingQueue::Maker XTRackWebInterface::CurrentMaker() const {
    // With no id to store yet, a marker is stored, and SendingMaker fills in the id later. Real
    // members begin with a quote, so they cannot equal the marker.
    if (GameSettings::GetMobileUserID() == 0 && GameSettings::GetXID() == 0)
        return TrackingQueue::Maker{kDeviceMaker, XTracker::GetSnID()};
    return TrackingQueue::Maker{SendTimeMembers(false), XTracker::GetSnID()};
}

TrackingQueue::Maker XTRackWebInterface::SendingMaker(const TrackingQueue::Maker& stored) const {
    if (stored.members.empty()) return CurrentMaker();
    if (stored.members != kDeviceMaker) return stored;
    // Not taken from SendTimeMembers, which would give the ids of an account that logged in after
    // the call was made.
    return TrackingQueue::Maker{xwebMember("overrideSnid", "24") + "," +
                                    xwebMember("SNUid", std::to_string(GameSettings::GetXID())) + "," +
                                    xwebMember("logWithSNUid", "true"),
                                stored.snId};
}

void XTRackWebInterface::FlushPending() {
    // Memory is emptied whatever the queue took. Drops are summed until a flush loses nothing:
    // flushes that drop 3, 2 and 0 calls give one log line with 5, not one per frame.
    const size_t dropped = _queue->Append(_pending);
    _pending.clear();
    if (dropped == 0 && _dropped != 0) {
        cocos2d::log("tracking: %zu calls were dropped while the queue was full", _dropped);
        _dropped = 0;
    }
    _dropped += dropped;
}

bool XTRackWebInterface::HasWaitingCalls() {
    FlushPending();
    return _queue->Size() > 0 || _queue->PendingBatch().has_value();
}

void XTRackWebInterface::SetPlayerId(const std::string& id) {
    _playerId = id;
    _playerIdKnown = true;
}

void XTRackWebInterface::Advance(float seconds) {
    _retryWait = std::max(0.0f, _retryWait - seconds);
}

int XTRackWebInterface::Execute() {
    // Also while a request is out: a kill of the game then loses no call made meanwhile.
    FlushPending();
    if (_inFlight != Request::None) return _handle;
    if (_retryWait > 0.0f) return 0;
    // The order is the order of need: a token request carries the user id and password that
    // registration yields, and a batch goes out only once the token holds. A pass through here
    // starts at most one request.
    if (_needsRegistration) {
        LoadXID();
    } else if (NeedsToken()) {
        IssueToken();
    } else if (_playerIdKnown) {
        SendBatch();
    }
    return _handle;
}

void XTRackWebInterface::LoadXID() {
    // A retry finds the password set and repeats it with the same request id. The password goes to
    // the settings before the request because OnRegistered stores only the ids.
    if (_password.empty()) {
        _password = xwebGenPassword();
        _registerRequestId = YondelServer::NewRequestId();
        GameSettings::SetAnonUserPassword(_password);
    }
    SendGet(Request::Register, xwebOneCallJson("Auth.registerDevice", {{"password", _password}}),
            _registerRequestId);
}

void XTRackWebInterface::IssueToken() {
    // IsTokenValid must turn false while an expired token is being replaced. The request id
    // outlives failed attempts, so a retry repeats it.
    _tokenValid = false;
    if (_renewRequestId.empty()) _renewRequestId = YondelServer::NewRequestId();
    SendGet(Request::Renew,
            xwebOneCallJson("Auth.issueToken",
                            {{"appId", _appId}, {"password", _password}, {"userId", _anonUserId}}),
            _renewRequestId);
}

bool XTRackWebInterface::SendGet(Request kind, const std::string& json, const std::string& requestId) {
    const std::string root = ExperimentManager::GetWebApiRootURL();
    if (root.rfind(ExperimentManager::GetWebApiScheme() + "://", 0) != 0) {
        Failed();
        return false;
    }
    const std::string url =
        root + "?payload=" + xwebUrlEscape(json) + "&version=1.2&request_id=" + xwebUrlEscape(requestId);
    _inFlight = kind;
    _handle = WebRequest::Get(url.c_str(), this, nullptr);
    return true;
}

void XTRackWebInterface::SendBatch() {
    const std::optional<BatchRequest> batch = NextBatch();
    if (!batch) return;
    const std::string root = ExperimentManager::GetWebApiRootURL();
    if (root.rfind(ExperimentManager::GetWebApiScheme() + "://", 0) != 0) return Failed();
    const std::string url = root + "?request_id=" + xwebUrlEscape(batch->requestId);
    _inFlight = Request::Batch;
    _handle = WebRequest::Post(url.c_str(), reinterpret_cast<const unsigned char*>(batch->body.data()),
                               static_cast<int>(batch->body.size()), this, nullptr, nullptr);
}

std::optional<XTRackWebInterface::BatchRequest> XTRackWebInterface::NextBatch() {
    FlushPending();
    const std::vector<TrackingQueue::Call> stored = _queue->Peek(kMaxBatchCalls);
    // A kept batch goes before new calls and is bounded by its lastSequence: with 7 recorded and
    // calls 5 to 9 waiting, only 5, 6 and 7 go into it.
    std::optional<TrackingQueue::Batch> batch = _queue->PendingBatch();
    const bool kept = batch.has_value();
    if (!kept) {
        if (stored.empty()) return std::nullopt;
        // A call queued by an earlier version has no ids of its own: it goes under today's.
        const TrackingQueue::Maker maker = SendingMaker(stored.front().maker);
        // The ids are fixed in the batch, with and without the player id, so a resend after a
        // change of account yields the same bytes. The largest sequence leaves a new batch
        // open-ended until BuildBody reports where it stopped.
        batch = TrackingQueue::Batch{YondelServer::NewRequestId(), std::numeric_limits<long long>::max(),
                                     xwebMember("xid", _playerId) + "," + maker.members, maker.members,
                                     maker.snId};
    }
    std::string body;
    long long last = 0;
    const size_t taken = BuildBody(stored, *batch, !kept, body, last);
    if (taken == 0) {
        // Nothing of it can be sent: what was read is forgotten.
        if (kept) {
            _queue->DropBatch();
        } else {
            _queue->RemoveUpTo(last);
        }
        return std::nullopt;
    }
    if (!kept) {
        // Recorded before it is returned: if the write fails nothing is sent, since a resend after
        // a restart would carry a new id and could be counted twice. No wait is set, so the next
        // Execute tries again.
        batch->lastSequence = last;
        if (!_queue->SaveBatch(*batch)) return std::nullopt;
    }
    return BatchRequest{batch->requestId, std::move(body)};
}

// Adds calls until one has to wait for the next batch. Take A that fits, B that cannot be read, C
// that fits and D that goes over the limit: A and C are taken, B is logged and passed over, D ends
// the loop, and last is the sequence of C. D then opens the next batch, and if it is too large
// even alone it is logged and passed over there.
size_t XTRackWebInterface::BuildBody(const std::vector<TrackingQueue::Call>& stored,
                                     const TrackingQueue::Batch& batch, bool oneMaker, std::string& body,
                                     long long& last) const {
    const TrackingQueue::Maker batchMaker{batch.withoutPlayerId, batch.snId};
    std::string end;
    xwebUrlEscapeTo(end, "],\"token\":" + TokenJson(batch.snId) + "}");
    end += "&version=1.2";
    body = "payload=";
    xwebUrlEscapeTo(body, "{\"calls\":[");
    size_t taken = 0;
    std::string json;
    for (const TrackingQueue::Call& one : stored) {
        if (one.sequence > batch.lastSequence) break;
        // Checked for a new batch only. A call stored without ids, or by a device, may resolve to
        // other ids by now, which must not change the extent of a batch already recorded.
        if (oneMaker && SendingMaker(one.maker) != batchMaker) break;
        // The comma follows the number of calls taken, not the position, so a skipped first call
        // leaves no comma at the front. It is cut off again together with a call that does not
        // fit.
        json.assign(taken == 0 ? "" : ",");
        const bool readable = XCall::AppendWithArgs(
            json, one.call, one.call.addPlayerId ? batch.withPlayerId : batch.withoutPlayerId);
        const size_t before = body.size();
        if (readable) xwebUrlEscapeTo(body, json);
        const bool fits = body.size() + end.size() <= TrackingLimits::kMaxBatchBytes;
        if (!fits) body.resize(before);
        if (readable && !fits && taken > 0) break;
        last = one.sequence;
        if (!readable || !fits) {
            // Never sendable: in a batch it would take every call of the batch down with it. It goes
            // with the batch it was read for.
            xwebLogUnsendable(one.call);
            continue;
        }
        ++taken;
    }
    body += end;
    return taken;
}

void XTRackWebInterface::BatchDelivered() {
    _queue->DropBatch();
}

std::string XTRackWebInterface::TokenJson(const std::string& snId) const {
    rapidjson::StringBuffer token;
    XwebTrackWriter writer(token);
    writer.StartObject();
    writer.Key("appId");
    xwebWriteTrackText(writer, _appId);
    writer.Key("snId");
    xwebWriteTrackText(writer, snId);
    writer.Key("secret");
    xwebWriteTrackText(writer, _appSecret);
    writer.EndObject();
    return std::string(token.GetString(), token.GetSize());
}

// Each piece ends in a comma and the last member closes the list. With no mobile user and 42 as
// the stored XID it gives "overrideSnid":"24","SNUid":"42","logWithSNUid":"true". The longest form
// has six members, the number XCall::kSendTimeArgs sets aside, so the two must change together.
std::string XTRackWebInterface::SendTimeMembers(bool withPlayerId) const {
    std::string members = withPlayerId ? xwebMember("xid", _playerId) + "," : std::string();
    const unsigned long long mobileUserId = GameSettings::GetMobileUserID();
    if (mobileUserId != 0) {
        members += xwebMember("overrideSnid", GameSettings::GetSNIDString()) + "," +
                   xwebMember("SNUid", std::to_string(mobileUserId)) + "," +
                   xwebMember("primarySn", GameSettings::GetSNIDString()) + "," +
                   xwebMember("primaryXid", GameSettings::GetSNUID()) + ",";
    } else {
        members += xwebMember("overrideSnid", "24") + "," +
                   xwebMember("SNUid", std::to_string(GameSettings::GetXID())) + ",";
    }
    return members + xwebMember("logWithSNUid", "true");
}

// The wait used is the one prepared by the previous failure. After 32 comes 64, cut to 60, where
// it stays until Succeeded resets it. All kinds of request share it.
void XTRackWebInterface::Failed() {
    _retryWait = _nextRetry;
    _nextRetry = std::min(_nextRetry * 2.0f, kLongestRetrySeconds);
}

void XTRackWebInterface::Succeeded() {
    _retryWait = 0.0f;
    _nextRetry = kFirstRetrySeconds;
}

void XTRackWebInterface::HandleWebResponse(const void* /*userData*/, const char* /*url*/, unsigned status,
                                           std::vector<char>* body,
                                           cocos2d::network::HttpResponse* /*response*/) {
    // Copied and cleared first: the handlers call Execute, which returns early as long as a
    // request is marked as in flight.
    const Request kind = _inFlight;
    _inFlight = Request::None;
    _handle = 0;
    const std::string text = body != nullptr ? std::string(body->begin(), body->end()) : std::string();
    // Replies hold tokens and ids: only their status and length are shown.
    if (GameSettings::IsDevLogin()) std::printf("233 XTrack Response: %u  %zu bytes\n", status, text.size());
    if (kind == Request::Batch) return OnBatch(status, text);
    const bool refused = status >= 400 && status < 500;
    if (status != 200 && !refused) return Failed();
    if (refused && kind == Request::Register) {
        // A refused password is not tried again: the next registration draws a new one.
        _password.clear();
        return Failed();
    }
    // What is left here is a refused token renewal, and the identity itself is given up. The
    // player id stays known, so the new registration replaces the user id and password but not the
    // player.
    if (refused) {
        _renewRequestId.clear();
        _needsRegistration = true;
        _password.clear();
        return Failed();
    }
    if (kind == Request::Register) return OnRegistered(text);
    if (kind == Request::Renew) return OnToken(text);
}

void XTRackWebInterface::OnBatch(unsigned status, const std::string& body) {
    // Dropping the batch lets the calls behind it go. Execute is not called from here, so they
    // follow with the next regular step.
    if (status >= 400 && status < 500) {
        BatchDelivered();
        Succeeded();
        return;
    }
    // A 200 whose body does not read counts as unanswered: the batch stays recorded and goes again
    // under its id.
    if (status != 200 || !TrackingReply::ReadBatch(body)) return Failed();
    BatchDelivered();
    Succeeded();
    // Empties a backlog reply by reply: 250 small calls of one account go as 100, 100 and 50.
    Execute();
}

void XTRackWebInterface::OnRegistered(const std::string& body) {
    const std::optional<TrackingReply::Registration> reply = TrackingReply::ReadRegistration(body);
    if (!reply) return Failed();
    Succeeded();
    _needsRegistration = false;
    _registerRequestId.clear();
    _anonUserId = reply->userId;
    GameSettings::SetAnonUserID(_anonUserId);
    // An id that is already known wins over the one in the reply. Otherwise the XID must reach the
    // settings before Execute runs, as SendingMaker reads it from there for calls the device made.
    if (!_playerIdKnown) {
        SetPlayerId(std::to_string(reply->xid));
        GameSettings::SetXID(reply->xid);
        if (GameSettings::GetIsQABuild()) std::printf("XID: %s\n", _playerId.c_str());
        XidLoadedEvent event(_playerId);
        EventManager::GetInstance()->FireEvent(&event);
    }
    Execute();
}

void XTRackWebInterface::OnToken(const std::string& body) {
    const std::optional<TrackingReply::Token> reply = TrackingReply::ReadToken(body);
    if (!reply) return Failed();
    if (reply->token.size() > TrackingReply::kMaxTokenLength) {
        // Too long for its setting: neither kept nor used; renewed after the wait.
        GameSettings::SetAnonToken("");
        GameSettings::SetAnonTokenExpiry(0);
        _token.clear();
        return Failed();
    }
    _renewRequestId.clear();
    _token = reply->token;
    GameSettings::SetAnonToken(_token);
    // Without an expiry in the reply this becomes 0, which NeedsToken reads as no expiry.
    _tokenExpires = reply->expires.value_or(0);
    if (reply->expires) GameSettings::SetAnonTokenExpiry(*reply->expires);
    _tokenValid = true;
    // A token that has expired already by this side's clock is renewed after the wait, not at once.
    if (NeedsToken()) return Failed();
    Succeeded();
    Execute();
}
