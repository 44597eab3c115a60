#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExperimentService.h"
#include "Game.h"
#include "GameServer.h"
#include "StoreFixture.h"
#include "TrackingService.h"
#include "XCall.h"
#include "XTRackWebInterface.h"
#include "XidLoadedEvent.h"
#include "support/TempFolder.h"

namespace gametest {

// One count as the tracking service stored it.
struct StoredCall {
    std::string player;
    std::string method;
    std::string args;
};

// The game's tracking client against the loopback tracking service, in one process: the service keeps
// its database in a file of its own, so a test can stop it and start another on the same file and
// port; the client keeps its queue in the writable folder, so a test can drop it and start another on
// the same queue, as a restart of the game would. Time is scripted: each frame advances the scheduler
// by a fixed step.
class TrackingTest : public StoreTest {
protected:
    static constexpr long long kNow = 2000000000;
    static constexpr float kFrameSeconds = 0.25f;

    void SetUp() override;
    void TearDown() override;

    // Starts the service on the port (0: any) over the same database file; false when it cannot listen.
    bool StartServer(int port = 0);
    void StopServer();
    // A client as a fresh start of the game makes it, on the writable folder's queue.
    void StartGame();
    // Drops the client as a killed game would leave its queue, after its request has ended.
    void StopGame();

    // One frame: the scheduler (which delivers replies) and the client's send step.
    void Frame(float seconds = kFrameSeconds);
    // Frames until the test holds, at most the given scripted seconds; whether it held.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds = 600.0f);
    // Frames until nothing is in flight and no call waits.
    bool Settle(float maxSeconds = 600.0f);
    // A count with one text argument.
    static XCall Count(const std::string& counter);
    // Queues counts "c0", "c1", ... "c<n-1>" after the given prefix.
    void QueueCounts(int n, const std::string& prefix = "c");

    // What the service stored, in order.
    std::vector<StoredCall> Stored() const;
    int Devices() const;
    // The "counter" argument of each stored call.
    std::vector<std::string> StoredCounters() const;
    // The requests the service received on the tracking path.
    std::vector<gameserver::Received> TrackingRequests();
    // The bodies of the batches the service received, as sent.
    std::vector<std::string> BatchBodies();
    // The JSON a request carried in its "payload" (a target's query or a form body).
    static std::string PayloadOf(const std::string& text);

    void OnXidLoaded(XidLoadedEvent* event) { xidEvents.push_back(event->playerId); }

    cctest::TempFolder serverFolder;
    gameserver::ExperimentService experiments;
    std::unique_ptr<gameserver::TrackingService> service;
    std::unique_ptr<gameserver::GameServer> server;
    int port = 0;
    XTRackWebInterface* web = nullptr;
    std::vector<std::string> xidEvents;
    // Server time, the same for the service and the client.
    std::atomic<long long> serverNow{kNow};
    // Scripted seconds since the test began, and when the client's requests started and ended.
    float elapsed = 0;
    std::vector<float> starts;
    std::vector<float> ends;
    Game gameHandler;
    std::unique_ptr<ScopedEnv> trackingUrl;
    std::unique_ptr<ScopedEnv> trackingScheme;
    std::unique_ptr<ScopedServerClock> clock;
};

}  // namespace gametest
