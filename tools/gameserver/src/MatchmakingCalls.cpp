// Random matchmaking, push tokens and messages, the random-game pool, property queries and the
// heartbeat. This server keeps them in memory; it delivers no push messages, it only notes them.
#include <rapidjson/document.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "GameServer.h"
#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

struct NoWaitGame {
    long long user = 0;
    std::string gameId;
    std::string locale;
    long long time = 0;
};

struct Pools {
    // Players waiting for a random opponent, by arrival; and their locales.
    std::vector<std::pair<long long, std::string>> queue;
    std::vector<NoWaitGame> noWait;
    std::set<long long> viralPool;
    std::map<long long, std::set<std::string>> tokens;
    std::map<long long, long long> lastHeartbeat;
    std::map<long long, long long> runningGames;
    // Notes of the messages that would have been pushed: receiver and message name.
    std::vector<std::pair<long long, std::string>> pushed;
};

std::optional<rapidjson::Document> JsonBody(const Call& call) {
    rapidjson::Document body;
    if (!cocos2d::JsonReader::parse(call.body, body) || !body.IsObject()) return std::nullopt;
    return body;
}

std::string TextMember(const rapidjson::Value& object, const char* name) {
    if (!object.HasMember(name) || !object[name].IsString()) return "";
    return std::string(object[name].GetString(), object[name].GetStringLength());
}

// The "exclusion" ids; nullopt when the member is missing or not an array of ids.
std::optional<std::set<long long>> Exclusion(const rapidjson::Value& body) {
    if (!body.HasMember("exclusion") || !body["exclusion"].IsArray()) return std::nullopt;
    std::set<long long> ids;
    for (const auto& id : body["exclusion"].GetArray()) {
        if (!id.IsUint64()) return std::nullopt;
        ids.insert(static_cast<long long>(id.GetUint64()));
    }
    return ids;
}

using PoolHandler = std::function<Reply(Call&, long long user, Pools&)>;

// Every call of the family needs a session.
Handler WithUser(const std::shared_ptr<Pools>& pools, PoolHandler handler) {
    return [pools, handler](Call& call) {
        const long long user = call.SessionUser();
        if (user == 0) return call.Error("login");
        return handler(call, user, *pools);
    };
}

Reply EnterQueue(Call& call, long long user, Pools& pools) {
    const auto body = JsonBody(call);
    const auto excluded = body ? Exclusion(*body) : std::nullopt;
    if (!excluded) return call.Error("invalid_params");
    const auto waiting = [user](const auto& entry) { return entry.first == user; };
    if (std::any_of(pools.queue.begin(), pools.queue.end(), waiting)) return call.Error("already_in_pool");
    const std::string locale = call.Param("locale");
    for (auto entry = pools.queue.begin(); entry != pools.queue.end(); ++entry) {
        if (entry->second != locale || excluded->count(entry->first) > 0) continue;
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

Reply SearchNoWait(Call& call, long long user, Pools& pools) {
    const auto body = JsonBody(call);
    const auto excluded = body ? Exclusion(*body) : std::nullopt;
    const std::string gameId = body ? TextMember(*body, "new_game_id") : "";
    if (!excluded || gameId.empty()) return call.Error("invalid_params");
    const std::string locale = call.Param("locale");
    for (auto game = pools.noWait.begin(); game != pools.noWait.end(); ++game) {
        if (game->user == user || game->locale != locale || excluded->count(game->user) > 0) continue;
        const NoWaitGame found = *game;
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
    const auto body = JsonBody(call);
    if (!body) return call.Error("invalid_params");
    const std::string gameId = TextMember(*body, "game_id");
    std::erase_if(pools.noWait, [&](const NoWaitGame& game) { return game.user == user && game.gameId == gameId; });
    return Envelope().ToReply();
}

// The token as sent: from the query, or from the body's "token".
std::string Token(const Call& call, bool inBody) {
    if (!inBody) return call.Param("token");
    const auto body = JsonBody(call);
    return body ? TextMember(*body, "token") : "";
}

Handler StoreToken(const std::shared_ptr<Pools>& pools, bool inBody) {
    return WithUser(pools, [inBody](Call& call, long long user, Pools& state) {
        const std::string token = Token(call, inBody);
        if (token.empty()) return call.Error("invalid_params");
        state.tokens[user].insert(token);
        return Envelope().ToReply();
    });
}

Reply RemoveToken(Call& call, long long user, Pools& pools) {
    const std::string token = Token(call, true);
    if (token.empty()) return call.Error("invalid_params");
    pools.tokens[user].erase(token);
    return Envelope().ToReply();
}

Reply ResetBadge(Call& call, long long, Pools&) {
    return Token(call, true).empty() ? call.Error("invalid_params") : Envelope().ToReply();
}

Reply Push(Call& call, long long, Pools& pools) {
    const auto body = JsonBody(call);
    if (!body) return call.Error("invalid_params");
    const long long receiver = call.IntParam("mobile_user_id");
    if (!call.storage.AccountById(receiver)) return call.Error("invalid_account");
    pools.pushed.emplace_back(receiver, TextMember(*body, "name"));
    return Envelope().ToReply();
}

Reply BulkPush(Call& call, long long, Pools& pools) {
    const auto body = JsonBody(call);
    if (!body) return call.Error("invalid_params");
    if (body->HasMember("gamelist_ids") && (*body)["gamelist_ids"].IsArray()) {
        for (const auto& id : (*body)["gamelist_ids"].GetArray()) {
            if (id.IsUint64()) pools.pushed.emplace_back(static_cast<long long>(id.GetUint64()), TextMember(*body, "name"));
        }
    }
    return Envelope().ToReply();
}

Reply InitViral(Call& call, long long user, Pools& pools) {
    const auto body = JsonBody(call);
    if (!body || TextMember(*body, "game_id").empty()) return call.Error("invalid_params");
    if (!pools.viralPool.insert(user).second) return call.Error("already_in_pool");
    return Envelope().ToReply();
}

Reply Heartbeat(Call& call, long long user, Pools& pools) {
    const auto body = JsonBody(call);
    if (!body || !body->HasMember("gc") || !(*body)["gc"].IsInt64()) return call.Error("invalid_params");
    pools.lastHeartbeat[user] = call.now;
    pools.runningGames[user] = (*body)["gc"].GetInt64();
    return Envelope().ToReply();
}

// Named properties of the player. This server records no store payments, so every player is a
// never-payer.
Reply Query(Call& call, long long, Pools&) {
    if (call.Param("prop") == "IsPayer") return Envelope().Set("LastPaidTimeStamp", 0).ToReply();
    return Envelope().ToReply();
}

}  // namespace

void AddMatchmakingCalls(GameServer& server) {
    auto pools = std::make_shared<Pools>();
    const auto get = [&](const char* path, PoolHandler handler) {
        server.AddCall(path, Method::Get, Form::Signed, ReplyKind::Json, WithUser(pools, std::move(handler)));
    };
    const auto post = [&](const char* path, PoolHandler handler) {
        server.AddCall(path, Method::Post, Form::Signed, ReplyKind::Json, WithUser(pools, std::move(handler)));
    };
    post("mobile_controller/v2_random_matchmaking", EnterQueue);
    get("mobile_controller/v2_cancel_random_matchmaking", LeaveQueue);
    post("mobile_controller/random_match_search_game", SearchNoWait);
    post("mobile_controller/cancel_no_wait_random_matchmaking", LeaveNoWait);
    server.AddCall("mobile_controller/store_apns_token", Method::Get, Form::Signed, ReplyKind::Json,
                   StoreToken(pools, false));
    server.AddCall("mobile_controller/store_c2dm_token", Method::Post, Form::Signed, ReplyKind::Json,
                   StoreToken(pools, true));
    post("mobile_controller/remove_token", RemoveToken);
    post("mobile_controller/reset_notification_badge", ResetBadge);
    post("mobile_controller/ios_push_notification", Push);
    post("mobile_controller/bulk_push_notification", BulkPush);
    post("mobile_controller/init_viral_game", InitViral);
    get("mobile_controller/leave_from_viral_pool", [](Call&, long long user, Pools& state) {
        state.viralPool.erase(user);
        return Envelope().ToReply();
    });
    post("mobile_controller/v_hb_strike", Heartbeat);
    server.AddCall("mobile_controller/query", Method::Get, Form::Plain, ReplyKind::Json,
                   WithUser(pools, Query));
}

}  // namespace gameserver
