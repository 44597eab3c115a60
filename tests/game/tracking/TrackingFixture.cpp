/*
 * Runs the game's tracking client against a loopback server on scripted time and reads back what
 * the server kept. SetUp starts the server first and then points the client at it through
 * environment variables. Each Frame delivers replies, advances the client and lets it send, noting
 * when requests start and end. The results are read in two ways: from the server's database file
 * through separate read-only connections, and from the requests the server recorded. One atomic
 * clock value, serverNow, feeds both sides, so moving it moves them together.
 */
#include "TrackingFixture.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "EventManager.h"
#include "ExperimentManager.h"
#include "GameSettings.h"
#include "UAWrapper.h"
#include "Util.h"
#include "WebRequest.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "engine/network/NetworkTestSupport.h"

namespace gametest {

void TrackingTest::SetUp() {
    StoreTest::SetUp();
    GameSettings::Init();
    Util::Init();
    UAWrapper::Reset();
    service = std::make_unique<gameserver::TrackingService>(experiments, 86400);
    // The server must be listening before the URL is formed, because with port 0 the port is known
    // only after the start.
    ASSERT_TRUE(StartServer());
    trackingUrl = std::make_unique<ScopedEnv>("CC_TRACKING_URL",
                                              (server->BaseURL() + gameserver::kExperimentsPath).c_str());
    trackingScheme = std::make_unique<ScopedEnv>("CC_TRACKING_SCHEME", "http");
    clock = std::make_unique<ScopedServerClock>([this] { return serverNow.load(); });
    EventManager::GetInstance()->RegisterForEvent(this, &TrackingTest::OnXidLoaded);
    EventManager::GetInstance()->RegisterForEvent(&gameHandler, &Game::OnXidLoadedEvent);
}

void TrackingTest::TearDown() {
    // The client goes first, while the server is still up to answer a request in flight. Both
    // event handlers are members of this fixture, so they are unregistered before it is destroyed.
    StopGame();
    EventManager::GetInstance()->UnRegisterForEvent(this, &TrackingTest::OnXidLoaded);
    EventManager::GetInstance()->UnRegisterForEvent(&gameHandler, &Game::OnXidLoadedEvent);
    ExperimentManager::getInstance()->Reset();
    StopServer();
    UAWrapper::Reset();
    // These sources are static and would outlast the test that set them.
    XTRackWebInterface::SetRandomSource(nullptr);
    YondelServer::SetRequestIdSource(nullptr);
    clock.reset();
    trackingScheme.reset();
    trackingUrl.reset();
    StoreTest::TearDown();
}

bool TrackingTest::StartServer(int wanted) {
    gameserver::Options options;
    // Each start uses the same file, and the service object made in SetUp is reused, so stored
    // rows are still there after a stop and a new start.
    options.databasePath = serverFolder.path() + "server.db3";
    options.clock = [this] { return serverNow.load(); };
    server = std::make_unique<gameserver::GameServer>(options);
    gameserver::AddTrackingCalls(*server, *service);
    server->RecordRequests();
    port = server->Start("127.0.0.1", wanted);
    return port > 0;
}

void TrackingTest::StopServer() {
    if (server) server->Stop();
    server.reset();
}

void TrackingTest::StartGame() {
    web = new XTRackWebInterface(writable.path() + "tracking.db3");
}

void TrackingTest::StopGame() {
    if (web == nullptr) return;
    // The transport holds the client as its handler until the request ends.
    cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); });
    web->release();
    web = nullptr;
}

void TrackingTest::Frame(float seconds) {
    elapsed += seconds;
    // Taken before the scheduler runs, because the update is what delivers replies: in flight
    // before and not after means the request ended in this frame.
    const bool wasInFlight = web != nullptr && web->IsRequestInFlight();
    cocos2d::Director::getInstance()->getScheduler()->update(seconds);
    if (web != nullptr) {
        if (wasInFlight && !web->IsRequestInFlight()) ends.push_back(elapsed);
        // Taken again after the update, so one frame can record both an end and a start. A reply
        // in the fourth frame of 0.25 s gives an end at 1.0, and a send straight after it a start
        // at 1.0.
        const bool idle = !web->IsRequestInFlight();
        web->Advance(seconds);
        web->Execute();
        if (idle && web->IsRequestInFlight()) starts.push_back(elapsed);
    }
    // Scripted time costs no real time, so this short real pause gives the network threads a
    // chance to work between frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool TrackingTest::RunUntil(const std::function<bool()>& done, float maxSeconds) {
    // This elapsed is local and counts only this call's frames; Frame advances the member of the
    // same name. The default 600 seconds allow 2400 frames of 0.25, with a last test after them.
    for (float elapsed = 0; elapsed < maxSeconds; elapsed += kFrameSeconds) {
        if (done()) return true;
        Frame();
    }
    return done();
}

bool TrackingTest::Settle(float maxSeconds) {
    // Needs a client, so StartGame must come first.
    return RunUntil([this] { return !web->IsRequestInFlight() && !web->HasWaitingCalls(); }, maxSeconds);
}

XCall TrackingTest::Count(const std::string& counter) {
    XCall call("Track.logCount", true);
    call.AddArg("counter", counter);
    return call;
}

void TrackingTest::QueueCounts(int n, const std::string& prefix) {
    for (int i = 0; i < n; ++i) web->AddCall(Count(prefix + std::to_string(i)));
}

std::vector<StoredCall> TrackingTest::Stored() const {
    std::vector<StoredCall> calls;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((serverFolder.path() + "server.db3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite hands out a connection even when opening fails, and it has to be closed too.
        sqlite3_close(db);
        return calls;
    }
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT player, method, args FROM tracking_calls ORDER BY row", -1, &select,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(select) == SQLITE_ROW) {
            auto text = [select](int column) {
                const void* bytes = sqlite3_column_blob(select, column);
                // Built from pointer and length, so zero bytes inside a value do not cut it short.
                return std::string(static_cast<const char*>(bytes),
                                   static_cast<size_t>(sqlite3_column_bytes(select, column)));
            };
            calls.push_back({text(0), text(1), text(2)});
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return calls;
}

int TrackingTest::Devices() const {
    sqlite3* db = nullptr;
    int count = 0;
    if (sqlite3_open_v2((serverFolder.path() + "server.db3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        // A database that cannot be opened or queried also gives 0, the same as an empty table.
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM tracking_devices", -1, &select, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(select) == SQLITE_ROW) {
            count = sqlite3_column_int(select, 0);
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return count;
}

std::vector<std::string> TrackingTest::StoredCounters() const {
    std::vector<std::string> counters;
    for (const StoredCall& call : Stored()) {
        const size_t at = call.args.find("\"counter\":\"");
        if (at == std::string::npos) continue;
        // 11 is the length of the searched text. In {"counter":"c0"} it is found at 1, the value
        // starts at 12 and the next quote is at 14, giving c0. Calls without a counter are
        // skipped, so the result can be shorter than Stored().
        const size_t start = at + 11;
        counters.push_back(call.args.substr(start, call.args.find('"', start) - start));
    }
    return counters;
}

std::vector<gameserver::Received> TrackingTest::TrackingRequests() {
    std::vector<gameserver::Received> requests;
    const std::string path = std::string("/") + gameserver::kExperimentsPath;
    for (const auto& call : server->GetReceived()) {
        // Matches only at position 0, so a target with a query after the path still counts.
        if (call.target.rfind(path, 0) == 0) requests.push_back(call);
    }
    return requests;
}

std::vector<std::string> TrackingTest::BatchBodies() {
    std::vector<std::string> bodies;
    for (const gameserver::Received& request : TrackingRequests()) {
        if (request.method == "POST") bodies.push_back(request.body);
    }
    return bodies;
}

std::string TrackingTest::PayloadOf(const std::string& text) {
    // For payload=%7B%7D&version=1.2 the value starts at 8 and the & is at 14, so 6 characters are
    // taken and decode to {}. Without an & the value runs to the end of the text.
    const size_t start = text.find("payload=");
    if (start == std::string::npos) return "";
    const size_t end = text.find('&', start);
    const std::string escaped =
        text.substr(start + 8, end == std::string::npos ? std::string::npos : end - start - 8);
    std::string json;
    for (size_t i = 0; i < escaped.size(); ++i) {
        // A percent sign with fewer than two characters after it is copied as it stands.
        if (escaped[i] == '%' && i + 2 < escaped.size()) {
            json += static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            json += escaped[i];
        }
    }
    return json;
}

}  // namespace gametest
