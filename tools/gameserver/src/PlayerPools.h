#pragma once

#include <rapidjson/document.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Call.h"
#include "Reply.h"

namespace gameserver {

class GameServer;
class Storage;

// One push as the server noted it for its receiver.
struct NotedPush {
    long long id = 0;
    std::string name;
    std::string alert;
    int badge = 0;
    // Only a push to a player with a stored token reaches a device.
    bool delivered = false;
};

// What the server keeps in memory about players between calls: the matchmaking queues, the random-game
// pool and its heartbeats. Push tokens, the pushes each player was sent and his badge are kept in the
// file, as a phone maker's push service keeps them whatever befalls this server.
struct PlayerPools {
    struct NoWaitGame {
        long long user = 0;
        std::string gameId;
        std::string locale;
        long long time = 0;
    };
    // Players waiting for a random opponent, by arrival; and their locales.
    std::vector<std::pair<long long, std::string>> queue;
    std::vector<NoWaitGame> noWait;
    long long lastPushId = 0;
    // Pool membership: the time of the last heartbeat; a leave removes the entry.
    std::map<long long, long long> lastHeartbeat;
    std::map<long long, long long> runningGames;
    // Random-game copies each player received, and when each spreader last spread.
    std::map<long long, int> viralCopiesReceived;
    std::map<long long, long long> lastSpread;

    static constexpr size_t kPushesKept = 200;
    static constexpr int kMaxBadge = 99;

    // Notes a push from the sender for the receiver; delivered (and counted on his badge) when he has a
    // token. A receiver keeps kPushesKept: past that, the oldest push of the sender who holds the most
    // goes, so that one sender's burst never drops another's push before the device fetched it. Push ids
    // keep growing across restarts of the server.
    void Note(Storage& storage, long long sender, long long receiver, const std::string& name,
              const std::string& alert, int badge);
};

using PoolHandler = std::function<Reply(Call&, long long user, PlayerPools&)>;

// Every call of the family needs a session.
Handler WithPoolUser(const std::shared_ptr<PlayerPools>& pools, PoolHandler handler);

std::optional<rapidjson::Document> PoolJsonBody(const Call& call);
std::string PoolTextMember(const rapidjson::Value& object, const char* name);

// Pushes, tokens and the badge; the stand-in device's fetch of its pushes.
void AddPushCalls(GameServer& server, const std::shared_ptr<PlayerPools>& pools);
// Spreading a drawing as random games, and leaving the pool.
void AddViralCalls(GameServer& server, const std::shared_ptr<PlayerPools>& pools);

}  // namespace gameserver
