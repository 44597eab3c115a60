// The timed mode's leaderboards and milestone rewards, kept in memory. Boards whose id holds "_gc_"
// hold times (fewer seconds rank higher); the others hold scores (more ranks higher).
#include <rapidjson/document.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "GameServer.h"
#include "Storage.h"

namespace gameserver {

namespace {

// Bombs a milestone grants, whatever the client asks for; each milestone pays once per player.
constexpr long long kMilestoneBombs = 1;

struct Boards {
    // Board id -> user -> score.
    std::map<std::string, std::map<long long, long long>> scores;
    std::set<std::pair<long long, std::string>> claimedMilestones;
};

bool IsTimerBoard(const std::string& id) {
    return id.find("_gc_") != std::string::npos;
}

void Best(std::map<long long, long long>& board, long long user, long long score, bool lowerWins) {
    const auto found = board.find(user);
    if (found == board.end() || (lowerWins ? score < found->second : score > found->second)) board[user] = score;
}

// The score parameter as a number (0 when it is missing); nothing for text that is no whole decimal
// number within the range of a score.
std::optional<long long> Score(const Call& call, const char* name) {
    const std::string text = call.Param(name);
    if (text.empty()) return 0;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

long long ScoreOf(const Boards& boards, const std::string& id, long long user) {
    const auto board = boards.scores.find(id);
    if (board == boards.scores.end()) return 0;
    const auto score = board->second.find(user);
    return score == board->second.end() ? 0 : score->second;
}

// Either every board takes the update, or none: a sum beyond the range of a score refuses it whole.
Reply Update(Call& call, long long user, Boards& boards) {
    for (const char* name : {"wc_id", "mc_id", "alltime_id", "gc_id"}) {
        if (call.Param(name).empty()) return call.Error("missing_params");
    }
    const std::optional<long long> weekly = Score(call, "wcs");
    const std::optional<long long> monthly = Score(call, "mcd");
    const std::optional<long long> allTime = Score(call, "ad");
    const std::optional<long long> timed = Score(call, "gcs");
    if (!weekly || !monthly || !allTime || !timed) return call.Error("invalid_params");
    const std::string monthlyId = call.Param("mc_id");
    const std::string allTimeId = call.Param("alltime_id");
    long long monthlySum = 0;
    long long allTimeSum = 0;
    if (__builtin_add_overflow(ScoreOf(boards, monthlyId, user), *monthly, &monthlySum)) {
        return call.Error("invalid_params");
    }
    const long long allTimeBefore = allTimeId == monthlyId ? monthlySum : ScoreOf(boards, allTimeId, user);
    if (__builtin_add_overflow(allTimeBefore, *allTime, &allTimeSum)) return call.Error("invalid_params");
    Best(boards.scores[call.Param("wc_id")], user, *weekly, false);
    boards.scores[monthlyId][user] = monthlySum;
    boards.scores[allTimeId][user] = allTimeSum;
    if (call.IntParam("timer_enabled") != 0) Best(boards.scores[call.Param("gc_id")], user, *timed, true);
    return Envelope().ToReply();
}

// The players the body names ("gamelist_ids"), and the caller; nullopt for a body that is not JSON.
std::optional<std::set<long long>> Wanted(const Call& call, long long user) {
    std::set<long long> wanted{user};
    if (call.body.empty()) return wanted;
    rapidjson::Document body;
    body.Parse(call.body.c_str(), call.body.size());
    if (body.HasParseError() || !body.IsObject()) return std::nullopt;
    if (body.HasMember("gamelist_ids") && body["gamelist_ids"].IsArray()) {
        for (const auto& id : body["gamelist_ids"].GetArray()) {
            if (id.IsUint64()) wanted.insert(static_cast<long long>(id.GetUint64()));
        }
    }
    return wanted;
}

Reply Read(Call& call, long long user, Boards& boards) {
    const std::string id = call.Param("lb_id");
    if (id.empty()) return call.Error("missing_params");
    const std::optional<std::set<long long>> wanted = Wanted(call, user);
    if (!wanted) return call.Error("invalid_params");
    std::vector<std::pair<long long, long long>> ranked(boards.scores[id].begin(), boards.scores[id].end());
    const bool lowerWins = IsTimerBoard(id);
    std::stable_sort(ranked.begin(), ranked.end(), [lowerWins](const auto& a, const auto& b) {
        return lowerWins ? a.second < b.second : a.second > b.second;
    });
    std::string rows = "[";
    for (size_t i = 0; i < ranked.size(); ++i) {
        const auto [member, score] = ranked[i];
        if (wanted->count(member) == 0) continue;
        const std::optional<Account> account = call.storage.AccountById(member);
        if (rows.size() > 1) rows += ",";
        rows += "{\"member\":" + JsonString(std::to_string(member)) + ",\"score\":" + std::to_string(score) +
                ",\"rank\":" + std::to_string(i + 1) + ",\"member_data\":{\"kdid:username\":" +
                JsonString(account ? account->username : "") + "}}";
    }
    rows += "]";
    return Envelope()
        .SetRaw("leaderBoardData", rows)
        .Set("maxFraction", 0)
        .Set("username_key", "kdid:username")
        .Set("fbid_key", "kdid:fbid")
        .ToReply();
}

Reply Count(Call& call, long long, Boards& boards) {
    const std::string id = call.Param("lb_id");
    if (id.empty()) return call.Error("missing_params");
    const auto board = boards.scores.find(id);
    return Envelope().Set("count", board == boards.scores.end() ? 0 : static_cast<long long>(board->second.size()))
        .ToReply();
}

Reply Milestone(Call& call, long long user, Boards& boards, long long bombProductId) {
    const std::string milestone = call.Param("ms_id");
    if (milestone.empty()) return call.Error("missing_params");
    if (!boards.claimedMilestones.insert({user, milestone}).second) {
        return Envelope().Set("awarded", 0).Set("reward_quantity", 0).ToReply();
    }
    const InventoryItem item = call.storage.AddItems(user, bombProductId, kMilestoneBombs);
    return Envelope()
        .Set("awarded", 1)
        .Set("reward_quantity", kMilestoneBombs)
        .SetRaw("inventory_item", "{\"inventory_item_id\":" + std::to_string(item.itemId) + "}")
        .ToReply();
}

}  // namespace

void AddLeaderboardCalls(GameServer& server) {
    auto boards = std::make_shared<Boards>();
    const long long bombProductId = server.GetOptions().bombProductId;
    const auto add = [&](const char* path, Method method,
                         std::function<Reply(Call&, long long, Boards&)> handler) {
        server.AddCall(path, method, Form::Signed, ReplyKind::Json, [boards, handler](Call& call) {
            const long long user = call.SessionUser();
            return user == 0 ? call.Error("login") : handler(call, user, *boards);
        });
    };
    add("mobile_controller/update_leader_board", Method::Get, Update);
    add("mobile_controller/get_leader_board", Method::Post, Read);
    add("mobile_controller/count_players_challenge_started", Method::Get, Count);
    add("mobile_controller/grant_challenge_reward", Method::Post,
        [bombProductId](Call& call, long long user, Boards& state) {
            return Milestone(call, user, state, bombProductId);
        });
}

}  // namespace gameserver
