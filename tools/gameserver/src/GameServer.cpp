#include "GameServer.h"

#include <chrono>
#include <ctime>
#include <memory>

#include "Secrets.h"
#include "Storage.h"

namespace gameserver {

namespace {

// Room for the largest photo the graph takes (8 MiB) with its request around it.
constexpr size_t kMaxBodyBytes = 9 * 1024 * 1024;

// The parameters of the URL's query; a form-encoded body never adds to them.
std::multimap<std::string, std::string> QueryOf(const httplib::Request& request) {
    std::multimap<std::string, std::string> params;
    const size_t mark = request.target.find('?');
    if (mark != std::string::npos) httplib::detail::parse_query_text(request.target.substr(mark + 1), params);
    return params;
}

// Replies up to this size go out as they stand: compressing a reply of a packet or so costs the server
// more than the bytes it saves. The game's transport takes replies compressed or not.
constexpr size_t kCompressFromBytes = 1400;

void Write(const Reply& reply, httplib::Response& response) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) response.set_header(name.c_str(), value);
    if (reply.body.empty() || reply.body.size() >= kCompressFromBytes) {
        response.set_content(reply.body, reply.contentType.c_str());
        return;
    }
    // The library compresses a body set whole whenever the client accepts it, but sends a body of
    // known length from a provider as it stands.
    auto body = std::make_shared<const std::string>(reply.body);
    response.set_content_provider(body->size(), reply.contentType.c_str(),
                                  [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                      return sink.write(body->data() + offset, length);
                                  });
}

Reply ServerError() {
    return Reply{500, "application/json", "{\"success\":false}", {}};
}

// The access token of an "Authorization: Bearer" header; graph calls carry theirs so, out of URLs.
std::string BearerOf(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    constexpr char kPrefix[] = "Bearer ";
    if (header.rfind(kPrefix, 0) != 0) return "";
    return header.substr(sizeof(kPrefix) - 1);
}

// Whether the replies of a path may be written to the file. Those of the logins (a session, a
// password) and of the social network and tracking services (tokens) never are.
bool RepliesMayBeKept(const std::string& path) {
    static const char* const kSecretReplies[] = {
        "mobile_controller/login", "mobile_controller/create_email_login", "mobile_controller/facebook_login",
        "mobile_controller/create_facebook_login"};
    if (path.rfind("mobile_controller/", 0) != 0 && path != "adnetwork/reward") return false;
    for (const char* secret : kSecretReplies) {
        if (path == secret) return false;
    }
    return true;
}

// The money calls: a client's outbox keeps one across restarts and logins and sends it again until it
// hears its reply, so their replies are kept for kMoneyReplySeconds, however many calls come between.
bool IsMoneyCall(const std::string& path) {
    static const char* const kMoneyCalls[] = {
        "mobile_controller/product_purchase", "mobile_controller/store_purchase", "mobile_controller/spend_coins",
        "mobile_controller/consume",          "mobile_controller/incBombs",       "mobile_controller/reward"};
    for (const char* money : kMoneyCalls) {
        if (path == money) return true;
    }
    return false;
}

constexpr long long kMoneyReplySeconds = 90LL * 86400;

// Announces a body and closes the connection before sending any of it.
void Drop(httplib::Response& response) {
    response.set_content_provider(64, "application/json",
                                  [](size_t, size_t, httplib::DataSink&) { return false; });
}

}  // namespace

GameServer::GameServer(Options options)
    : _options(std::move(options)),
      _storage(std::make_unique<Storage>(_options.databasePath, _options.busyTimeoutMilliseconds)) {
    _storage->StartItemIdsAt(_options.firstInventoryItemId);
    // Committed at once: an open transaction would hold the file from every other connection until the
    // first call.
    _storage->FinishCall();
    if (!_options.socialGraph.empty()) {
        std::string error;
        _graphLoaded = _graph.Load(_options.socialGraph, error);
    }
    _http.set_payload_max_length(kMaxBodyBytes);
    _http.set_read_timeout(_options.ioTimeout);
    _http.set_write_timeout(_options.ioTimeout);
    _http.set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(_options.ioTimeout).count());
    _http.SetArrivalLimit(_options.requestArrivalLimit);
    // When recording, every request is noted, also those no call answers.
    _http.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        _received.NoteStart(request);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    AddTimeCalls(*this);
    AddAccountCalls(*this);
    AddSocialLoginCalls(*this);
    AddGraphCalls(*this);
    AddBlobCalls(*this);
    AddProfileCalls(*this);
    AddMatchmakingCalls(*this);
    AddCurrencyCalls(*this);
    AddLeaderboardCalls(*this);
    AddConfigHostCalls(*this);
    AddDrawingHostCalls(*this);
    AddAdNetworkCalls(*this);
}

GameServer::~GameServer() {
    Stop();
}

void GameServer::AddCall(const std::string& path, Method method, Form form, ReplyKind kind, Handler handler) {
    const std::string route = "/" + path;
    auto serve = [this, path, form, kind, handler](const httplib::Request& request,
                                                   httplib::Response& response) {
        Serve(path, form, kind, handler, request, response);
    };
    if (method == Method::Get) {
        _http.Get(route, serve);
    } else if (method == Method::Post) {
        // The body is read here whatever its type: the library itself refuses a form-encoded body over
        // 8 KiB with 413, and the game's transport sends every body form-encoded.
        _http.Post(route, [serve](const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& reader) {
            httplib::Request whole = request;
            reader([&whole](const char* data, size_t length) {
                whole.body.append(data, length);
                return true;
            });
            serve(whole, response);
        });
    } else {
        _http.Delete(route, serve);
    }
}

void GameServer::AddRoute(const std::string& pattern, httplib::Server::Handler handler) {
    _http.Get(pattern, std::move(handler));
}

int GameServer::Start(const std::string& host, int port) {
    if (!_storage->IsOpen()) return -1;
    _host = host;
    _port = port == 0 ? _http.bind_to_any_port(host) : (_http.bind_to_port(host, port) ? port : -1);
    if (_port < 0) return -1;
    _thread = std::thread([this] { _http.listen_after_bind(); });
    // Stop is ignored until the server runs.
    while (!_http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return _port;
}

bool GameServer::Listen(const std::string& host, int port) {
    if (!_storage->IsOpen()) return false;
    _host = host;
    _port = port;
    return _http.listen(host, port);
}

void GameServer::Stop() {
    _http.stop();
    if (_thread.joinable()) _thread.join();
}

std::string GameServer::BaseURL() const {
    return "http://" + _host + ":" + std::to_string(_port) + "/";
}

void GameServer::RecordRequests(size_t limitBytes) {
    _received.Start(limitBytes);
}

std::vector<Received> GameServer::GetReceived() {
    return _received.Entries();
}

void GameServer::ClearReceived() {
    _received.Clear();
}

void GameServer::Serve(const std::string& path, Form form, ReplyKind kind, const Handler& handler,
                       const httplib::Request& request, httplib::Response& response) {
    // The body is read after routing starts, so it joins its request's entry here.
    _received.NoteBody(request);
    const std::multimap<std::string, std::string> params = QueryOf(request);
    const auto key = params.find("key");
    const std::optional<Fault> fault = _faults.Next(path, key == params.end() ? "" : key->second);
    const FaultKind faultKind = fault ? fault->kind : FaultKind::Delay;
    if (fault && faultKind == FaultKind::DropReply) return Drop(response);
    if (fault && faultKind == FaultKind::ServerError) return Write(ServerError(), response);
    if (fault && faultKind == FaultKind::RevisionMismatch)
        return Write(Reply::Error(kind, "revision_mismatch"), response);
    if (fault && faultKind == FaultKind::Delay) {
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMilliseconds));
    }
    const bool holds = faultKind == FaultKind::Hold || faultKind == FaultKind::HoldThenDropReply;
    const std::function<void()> hold = fault && holds ? fault->hold : nullptr;
    Reply reply = HandleOnce(path, form, kind, handler, request, hold);
    if (fault && (faultKind == FaultKind::CarryOutThenDropReply || faultKind == FaultKind::HoldThenDropReply))
        return Drop(response);
    if (fault && faultKind == FaultKind::CarryOutThenServerError) return Write(ServerError(), response);
    if (fault && faultKind == FaultKind::TruncateBody) reply.body.resize(reply.body.size() / 2);
    Write(reply, response);
}

// A call that carries a request id is carried out once per user and id: a repeat gets the first reply.
Reply GameServer::HandleOnce(const std::string& path, Form form, ReplyKind kind, const Handler& handler,
                             const httplib::Request& request, const std::function<void()>& hold) {
    const std::multimap<std::string, std::string> params = QueryOf(request);
    const auto id = params.find("request_id");
    if (id == params.end() || id->second.empty()) {
        if (hold) hold();
        return Handle(form, kind, handler, request);
    }
    // The session's user is looked up in the call's own transaction, which goes on into the call's
    // work when the id is new and no fault holds the call: a transaction costs its own locks and syncs.
    std::unique_lock<std::mutex> lock(_callMutex);
    long long user = UserOfSession(params);
    // Graph calls carry no session: their token's user keeps ids apart, below every game user id.
    if (user == 0) user = _graph.LedgerUser(BearerOf(request));
    RequestLedger::Attempt attempt = _requestLedger.TryClaim(user, id->second);
    if (attempt.reply || !attempt.owned || hold) {
        _storage->FinishCall();
        lock.unlock();
    }
    if (attempt.reply) return *attempt.reply;
    // Its first call is still being carried out: its reply is waited for outside the lock.
    if (!attempt.owned) {
        if (std::optional<Reply> first = _requestLedger.Claim(user, id->second)) return *first;
    }
    RequestLedger::Ticket ticket(_requestLedger, user, id->second);
    if (hold) hold();
    LedgerEntry entry{user, id->second, RepliesMayBeKept(path), IsMoneyCall(path)};
    Reply reply = Handle(form, kind, handler, request, &entry, std::move(lock));
    if (entry.kept) ticket.Finish(reply);
    return reply;
}

long long GameServer::UserOfSession(const std::multimap<std::string, std::string>& params) {
    const auto session = params.find("session_id");
    if (session == params.end() || session->second.empty()) return 0;
    return _storage->SessionUser(session->second);
}

Reply GameServer::Handle(Form form, ReplyKind kind, const Handler& handler, const httplib::Request& request,
                         LedgerEntry* entry, std::unique_lock<std::mutex> held) {
    Call call{QueryOf(request), request.body, *_storage, Now(), kind, {}};
    call.bearer = BearerOf(request);
    for (size_t group = 1; group < request.matches.size(); ++group)
        call.pathMatches.push_back(request.matches[group]);
    if (const char* error = CheckIdentity(form, call.params)) {
        if (held.owns_lock()) _storage->FinishCall();
        if (entry != nullptr) entry->kept = true;
        return Reply::Error(kind, error);
    }
    std::unique_lock<std::mutex> lock =
        held.owns_lock() ? std::move(held) : std::unique_lock<std::mutex>(_callMutex);
    StorageOutcome outcome = StorageOutcome::Done;
    const auto finish = [this, &outcome] {
        const StorageOutcome finished = _storage->FinishCall();
        if (outcome == StorageOutcome::Done) outcome = finished;
    };
    call.unlocked = [this, &lock, &finish](const std::function<void()>& work) {
        finish();
        lock.unlock();
        struct Relock {
            std::unique_lock<std::mutex>& lock;
            ~Relock() { lock.lock(); }
        } relock{lock};
        if (_options.onUnlockedWork) _options.onUnlockedWork();
        work();
    };
    Reply reply;
    // Answered before (before the server last started, or too long ago for the ledger in memory): the
    // reply was kept in the file with the call's work.
    if (entry != nullptr && entry->inFile) {
        if (std::optional<Storage::KeptReply> kept =
                _storage->RequestReply(entry->user, entry->id, RequestLedger::kKeptPerUser)) {
            finish();
            if (outcome == StorageOutcome::Busy) return Reply::Error(kind, "lock");
            if (outcome == StorageOutcome::Failed) return Reply::Error(kind, "server");
            entry->kept = true;
            return Reply{kept->status, kept->contentType, kept->body, kept->headers};
        }
    }
    try {
        reply = handler(call);
    } catch (...) {
        _storage->AbandonCall();
        throw;
    }
    if (entry != nullptr && entry->inFile) {
        _storage->KeepRequestReply(entry->user, entry->id,
                                   {reply.status, reply.contentType, reply.body, reply.headers},
                                   entry->money ? call.now + kMoneyReplySeconds : 0);
        _storage->TrimRequestReplies(entry->user, RequestLedger::kKeptPerUser, call.now);
    }
    finish();
    // A call whose work was not all stored answers so, never with the success of its handler.
    if (outcome == StorageOutcome::Busy) return Reply::Error(kind, "lock");
    if (outcome == StorageOutcome::Failed) return Reply::Error(kind, "server");
    if (entry != nullptr) entry->kept = true;
    return reply;
}

const char* GameServer::CheckIdentity(Form form,
                                      const std::multimap<std::string, std::string>& params) const {
    if (form == Form::Open) return nullptr;
    const auto appName = params.find("app_name");
    if (appName == params.end() || appName->second.empty()) return "missing_app_name";
    if (appName->second != _options.appName) return "invalid_app_name";
    if (form == Form::Plain) return nullptr;
    const auto deviceId = params.find("device_id");
    if (deviceId == params.end() || deviceId->second.empty()) return "missing_device_id";
    const auto signature = params.find("signature");
    if (signature == params.end() || signature->second.empty()) return "missing_signature";
    const std::string expected = Secrets::Signature(_options.appName, deviceId->second, _options.secret);
    return Secrets::SameBytes(signature->second, expected) ? nullptr : "invalid_signature";
}

void GameServer::EndAllSessions() {
    std::lock_guard<std::mutex> lock(_callMutex);
    _storage->EndAllSessions();
    _storage->FinishCall();
}

void GameServer::SetCoins(long long userId, long long coins) {
    std::lock_guard<std::mutex> lock(_callMutex);
    _storage->SetCoins(userId, coins);
    _storage->FinishCall();
}

void GameServer::AddBombs(long long userId, long long bombs) {
    std::lock_guard<std::mutex> lock(_callMutex);
    _storage->AddItems(userId, _options.bombProductId, bombs);
    _storage->FinishCall();
}

void GameServer::PutBlob(const std::string& key, long long owner, const std::string& data,
                         long long revision) {
    std::lock_guard<std::mutex> lock(_callMutex);
    _storage->WriteBlob("", key, StoredBlob{owner, "", revision, data});
    _storage->FinishCall();
}

long long GameServer::Now() const {
    return _options.clock ? _options.clock() : static_cast<long long>(std::time(nullptr));
}

}  // namespace gameserver
