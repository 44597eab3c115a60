#pragma once

#include <functional>
#include <string>

#include "Call.h"
#include "Reply.h"

namespace gameserver {

class ExperimentService;
class GameServer;

// The tracking web API under kExperimentsPath: device registration and token renewal (GET, by the
// method named in the "payload"), the experiments method for issued tokens only, and batches of
// counts (POST). Devices, tokens, counts and the replies given to request ids live in the server's
// database, so a re-sent request is answered as the first was, also after a restart. Nothing here
// logs a payload, a password, a token or a secret.
class TrackingService {
public:
    static constexpr size_t kMaxCalls = 500;
    // Rows of counts kept per player; the oldest go first.
    static constexpr long long kKeptPerPlayer = 100000;
    // The first player id registration hands out.
    static constexpr long long kFirstXid = 20000000001LL;

    // tokenSeconds: how long an issued token is valid.
    TrackingService(ExperimentService& experiments, long long tokenSeconds);

    Reply Get(Call& call);
    Reply Post(Call& call);
    // The experiments whose variants this service hands each device.
    ExperimentService& Experiments() const { return _experiments; }

private:
    Reply Register(Call& call, const std::string& password);
    Reply IssueToken(Call& call, const std::string& appId, const std::string& password,
                     const std::string& userId);
    // The reply kept for the call's "request_id", or the reply of work, kept for it.
    Reply Once(Call& call, const std::string& requestId, const std::function<Reply()>& work);

    ExperimentService& _experiments;
    long long _tokenSeconds;
};

// Serves the service at kExperimentsPath; it must outlive the server.
void AddTrackingCalls(GameServer& server, TrackingService& service);

}  // namespace gameserver
