// Random matchmaking, property queries and the heartbeat, kept in memory with the pushes and the
// random-game pool (PushCalls, ViralCalls).
#include <rapidjson/document.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "GameServer.h"
#include "PlayerPools.h"
#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

using Pools = PlayerPools;

// The "exclusion" ids; nullopt when the member is missing or not an array of ids.
std::optional<std::set<long long>> Exclusion(const rapidjson::Value& body) {
    // An empty array is a valid list that excludes nobody, while a missing one makes the callers
    // refuse the request.
    if (!body.HasMember("exclusion") || !body["exclusion"].IsArray()) return std::nullopt;
    std::set<long long> ids;
    for (const auto& id : body["exclusion"].GetArray()) {
        // One entry that is no unsigned integer, such as a negative number or a text, refuses the
        // whole list rather than being skipped.
        if (!id.IsUint64()) return std::nullopt;
        ids.insert(static_cast<long long>(id.GetUint64()));
    }
    return ids;
}

// Pairs the caller with the longest waiting player of the same locale whom he does not exclude, or
// puts him at the end of the queue. The answer's user_id is the opponent, or 0 when the caller now
// waits. Only the caller's exclusions count, as a queue entry holds just a user and a locale.
Reply EnterQueue(Call& call, long long user, Pools& pools) {
    const auto body = PoolJsonBody(call);
    const auto excluded = body ? Exclusion(*body) : std::nullopt;
    if (!excluded) return call.Error("invalid_params");
    const auto waiting = [user](const auto& entry) { return entry.first == user; };
    // A player stands in the queue at most once. This check also keeps the search below from
    // pairing him with himself.
    if (std::any_of(pools.queue.begin(), pools.queue.end(), waiting)) return call.Error("already_in_pool");
    const std::string locale = call.Param("locale");
    for (auto entry = pools.queue.begin(); entry != pools.queue.end(); ++entry) {
        if (entry->second != locale || excluded->count(entry->first) > 0) continue;
        // The id is copied out first, because erasing the entry makes the iterator invalid. The
        // opponent leaves the queue and the caller never enters it, so neither can be matched
        // again through this search.
        const long long opponent = entry->first;
        pools.queue.erase(entry);
        return Envelope().Set("user_id", opponent).ToReply();
    }
    pools.queue.emplace_back(user, locale);
    return Envelope().Set("user_id", 0).ToReply();
}

Reply LeaveQueue(Call&, long long user, Pools& pools) {
    std::erase_if(pools.queue, [user](const auto& entry) { return entry.first == user; });
    return Envelope().ToReply();
}

// Matches games instead of waiting players: the caller offers a new game and gets the oldest
// fitting one, or his own is kept for a later caller. In a match game_id is the caller's game,
// origin_game_id the one that waited, and time the moment that one was put in.
Reply SearchNoWait(Call& call, long long user, Pools& pools) {
    const auto body = PoolJsonBody(call);
    const auto excluded = body ? Exclusion(*body) : std::nullopt;
    const std::string gameId = body ? PoolTextMember(*body, "new_game_id") : "";
    if (!excluded || gameId.empty()) return call.Error("invalid_params");
    const std::string locale = call.Param("locale");
    for (auto game = pools.noWait.begin(); game != pools.noWait.end(); ++game) {
        // A player may have several games waiting here, so his own have to be skipped explicitly.
        if (game->user == user || game->locale != locale || excluded->count(game->user) > 0) continue;
        const Pools::NoWaitGame found = *game;
        pools.noWait.erase(game);
        return Envelope()
            .SetRaw("match_found", "true")
            .Set("game_id", gameId)
            .Set("origin_game_id", found.gameId)
            .Set("mobile_user_id", found.user)
            .Set("time", found.time)
            .ToReply();
    }
    pools.noWait.push_back({user, gameId, locale, call.now});
    return Envelope().SetRaw("match_found", "false").Set("game_id", gameId).ToReply();
}

Reply LeaveNoWait(Call& call, long long user, Pools& pools) {
    const auto body = PoolJsonBody(call);
    if (!body) return call.Error("invalid_params");
    const std::string gameId = PoolTextMember(*body, "game_id");
    // Both the user and the game id must fit, so a player's other games stay and nobody can
    // withdraw another player's game. Withdrawing a game that is already gone still succeeds.
    std::erase_if(pools.noWait,
                  [&](const Pools::NoWaitGame& game) { return game.user == user && game.gameId == gameId; });
    return Envelope().ToReply();
}

// Keeps the time of the player's latest heartbeat and the number he sent with it, each replacing
// the one before. A body without an integer "gc" is refused before either is touched.
Reply Heartbeat(Call& call, long long user, Pools& pools) {
    const auto body = PoolJsonBody(call);
    if (!body || !body->HasMember("gc") || !(*body)["gc"].IsInt64()) return call.Error("invalid_params");
    pools.lastHeartbeat[user] = call.now;
    pools.runningGames[user] = (*body)["gc"].GetInt64();
    return Envelope().ToReply();
}

// Named properties of the player: "IsPayer" answers the time of the newest credited store payment, 0
// for a player who never paid.
Reply Query(Call& call, long long user, Pools&) {
    if (call.Param("prop") == "IsPayer")
        return Envelope().Set("LastPaidTimeStamp", call.storage.LastStorePayment(user)).ToReply();
    return Envelope().ToReply();
}

}  // namespace

void AddMatchmakingCalls(GameServer& server) {
    // One set of pools is shared by the handlers here and those of the push and viral calls;
    // giving any of them its own would hide the others' entries from it.
    auto pools = std::make_shared<Pools>();
    const auto get = [&](const char* path, PoolHandler handler) {
        server.AddCall(path, Method::Get, Form::Signed, ReplyKind::Json,
                       WithPoolUser(pools, std::move(handler)));
    };
    const auto post = [&](const char* path, PoolHandler handler) {
        server.AddCall(path, Method::Post, Form::Signed, ReplyKind::Json,
                       WithPoolUser(pools, std::move(handler)));
    };
    post("mobile_controller/v2_random_matchmaking", EnterQueue);
    get("mobile_controller/v2_cancel_random_matchmaking", LeaveQueue);
    post("mobile_controller/random_match_search_game", SearchNoWait);
    post("mobile_controller/cancel_no_wait_random_matchmaking", LeaveNoWait);
    post("mobile_controller/v_hb_strike", Heartbeat);
    // Unlike the other calls added here, this one is registered with the plain form.
    server.AddCall("mobile_controller/query", Method::Get, Form::Plain, ReplyKind::Json,
                   WithPoolUser(pools, Query));
    AddPushCalls(server, pools);
    AddViralCalls(server, pools);
}

}  // namespace gameserver
