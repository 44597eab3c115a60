#include "XTRackWebInterface.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <random>

#include "EventManager.h"
#include "ExperimentManager.h"
#include "GameSettings.h"
#include "TrackingQueue.h"
#include "TrackingReply.h"
#include "Util.h"
#include "XTracker.h"
#include "XidLoadedEvent.h"
#include "YondelServer.h"
#include "base/Log.h"
#include "tracking/TrackingApps.h"

namespace {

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
std::string xwebUrlEscape(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

using XwebTrackWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void xwebWriteTrackText(XwebTrackWriter& writer, const std::string& text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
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
    _needsRegistration = !_playerIdKnown || _anonUserId.empty() || _password.empty();
    _tokenValid =
        !_needsRegistration && !_token.empty() &&
        !GameSettings::GetIsAnonTokenExpired(static_cast<unsigned long long>(YondelServer::GetNow()));
    if (_tokenValid) _tokenExpires = GameSettings::GetAnonTokenExpiry();
    if (_needsRegistration) _password.clear();
    Execute();
}

XTRackWebInterface::~XTRackWebInterface() = default;

bool XTRackWebInterface::NeedsToken() const {
    if (!_tokenValid) return true;
    return _tokenExpires != 0 && static_cast<unsigned long long>(YondelServer::GetNow()) >= _tokenExpires;
}

void XTRackWebInterface::AddCall(const XCall& call) {
    _pending.push_back(call.Serialize());
}

void XTRackWebInterface::FlushPending() {
    if (_pending.empty()) return;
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
    if (_inFlight != Request::None) return _handle;
    FlushPending();
    if (_retryWait > 0.0f) return 0;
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
    if (_password.empty()) {
        _password = xwebGenPassword();
        _registerRequestId = YondelServer::NewRequestId();
        GameSettings::SetAnonUserPassword(_password);
    }
    SendGet(Request::Register, xwebOneCallJson("Auth.registerDevice", {{"password", _password}}),
            _registerRequestId);
}

void XTRackWebInterface::IssueToken() {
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
    std::optional<TrackingQueue::Batch> batch = _queue->PendingBatch();
    if (!batch) {
        const std::vector<TrackingQueue::Call> stored = _queue->Peek(kMaxBatchCalls);
        if (stored.empty()) return;
        std::vector<XCall> calls;
        for (const TrackingQueue::Call& one : stored) {
            if (std::optional<XCall> call = XCall::Parse(one.bytes)) calls.push_back(std::move(*call));
        }
        batch = TrackingQueue::Batch{YondelServer::NewRequestId(),
                                     "payload=" + xwebUrlEscape(BuildPost(calls)) + "&version=1.2"};
        if (!_queue->SaveBatch(*batch, stored.back().sequence)) return Failed();
    }
    const std::string root = ExperimentManager::GetWebApiRootURL();
    if (root.rfind(ExperimentManager::GetWebApiScheme() + "://", 0) != 0) return Failed();
    const std::string url = root + "?request_id=" + xwebUrlEscape(batch->requestId);
    _inFlight = Request::Batch;
    _handle = WebRequest::Post(url.c_str(), reinterpret_cast<const unsigned char*>(batch->body.data()),
                               static_cast<int>(batch->body.size()), this, nullptr, nullptr);
}

std::string XTRackWebInterface::BuildPost(const std::vector<XCall>& calls) const {
    std::string post = "{\"calls\":[";
    const unsigned long long mobileUserId = GameSettings::GetMobileUserID();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (i > 0) post += ",";
        XCall call = calls[i];
        if (call.GetAddPlayerId()) call.AddArg("xid", _playerId);
        if (mobileUserId != 0) {
            call.AddArg("overrideSnid", GameSettings::GetSNIDString());
            call.AddArg("SNUid", std::to_string(mobileUserId));
            call.AddArg("primarySn", GameSettings::GetSNIDString());
            call.AddArg("primaryXid", GameSettings::GetSNUID());
        } else {
            call.AddArg("overrideSnid", "24");
            call.AddArg("SNUid", std::to_string(GameSettings::GetXID()));
        }
        call.AddArg("logWithSNUid", "true");
        call.Concat(post);
    }
    rapidjson::StringBuffer buffer;
    XwebTrackWriter writer(buffer);
    writer.StartObject();
    writer.Key("appId");
    xwebWriteTrackText(writer, _appId);
    writer.Key("snId");
    xwebWriteTrackText(writer, XTracker::GetSnID());
    writer.Key("secret");
    xwebWriteTrackText(writer, _appSecret);
    writer.EndObject();
    return post + "],\"token\":" + std::string(buffer.GetString(), buffer.GetSize()) + "}";
}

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
    if (status >= 400 && status < 500) {
        _queue->DropBatch();
        Succeeded();
        return;
    }
    if (status != 200 || !TrackingReply::ReadBatch(body)) return Failed();
    _queue->DropBatch();
    Succeeded();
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
    _tokenExpires = reply->expires.value_or(0);
    if (reply->expires) GameSettings::SetAnonTokenExpiry(*reply->expires);
    _tokenValid = true;
    // A token that has expired already by this side's clock is renewed after the wait, not at once.
    if (NeedsToken()) return Failed();
    Succeeded();
    Execute();
}
