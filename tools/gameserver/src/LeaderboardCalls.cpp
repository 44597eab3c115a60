// The timed mode's leaderboards and milestone rewards, kept in the file: a restart of the server keeps
// every board. Boards whose id holds "_gc_" hold times (fewer seconds rank higher); the others hold scores
// (more ranks higher).
#include <rapidjson/document.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "GameServer.h"
#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

// Bombs a milestone grants, whatever the client asks for; each milestone pays once per player.
constexpr long long kMilestoneBombs = 1;
constexpr size_t kMaxMilestoneIdLength = 64;
const char kMilestoneTally[] = "milestone_claimed";

// Bodies of board reads: at most a mebibyte naming at most this many players.
constexpr size_t kMaxBoardBody = 1024 * 1024;
constexpr size_t kMaxBoardPlayers = 10000;
// Timer seconds summed on a normal board ride in its scores' fraction, as parts of this.
constexpr long long kMaxFraction = 100000;

struct Boards {
    std::optional<Challenge> challenge;
};

// One player's row of a board: the score and, for the boards of a timed challenge, the timer seconds
// summed over the weekly scores reported.
struct BoardRowData {
    long long user = 0;
    long long score = 0;
    long long seconds = 0;
};

std::vector<BoardRowData> RowsOf(Storage& storage, const std::string& board) {
    std::vector<BoardRowData> rows;
    for (const auto& row : storage.Rows("SELECT user_id, score, seconds FROM board_scores WHERE board = ? ORDER BY "
                                        "user_id",
                                        {board}))
        rows.push_back({std::stoll(row[0]), std::stoll(row[1]), std::stoll(row[2])});
    return rows;
}

std::optional<long long> StoredScore(Storage& storage, const std::string& board, long long user) {
    const auto rows = storage.Rows("SELECT score FROM board_scores WHERE board = ? AND user_id = ?", {board, user});
    if (rows.empty()) return std::nullopt;
    return std::stoll(rows[0][0]);
}

void SetScore(Storage& storage, const std::string& board, long long user, long long score) {
    storage.Run(
        "INSERT INTO board_scores(board, user_id, score) VALUES(?, ?, ?) ON CONFLICT(board, user_id) DO UPDATE "
        "SET score = excluded.score",
        {board, user, score});
}

void AddScore(Storage& storage, const std::string& board, long long user, long long score, long long seconds) {
    storage.Run(
        "INSERT INTO board_scores(board, user_id, score, seconds) VALUES(?, ?, ?, ?) ON CONFLICT(board, user_id) "
        "DO UPDATE SET score = score + excluded.score, seconds = seconds + excluded.seconds",
        {board, user, score, seconds});
}

// Notes that the player's weekly score was counted on the monthly and all-time boards; false when it was
// before.
bool CountOnce(Storage& storage, long long user, const std::string& weekly, long long score) {
    if (!storage.Rows("SELECT 1 FROM board_counted WHERE user_id = ? AND board = ? AND score = ?",
                      {user, weekly, score})
             .empty())
        return false;
    storage.Run("INSERT INTO board_counted(user_id, board, score) VALUES(?, ?, ?)", {user, weekly, score});
    return true;
}

bool IsTimerBoard(const std::string& id) {
    return id.find("_gc_") != std::string::npos;
}

void Best(Storage& storage, const std::string& board, long long user, long long score, bool lowerWins) {
    const std::optional<long long> found = StoredScore(storage, board, user);
    if (!found || (lowerWins ? score < *found : score > *found)) SetScore(storage, board, user, score);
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

long long ScoreOf(Storage& storage, const std::string& id, long long user) {
    return StoredScore(storage, id, user).value_or(0);
}

bool InRange(const std::optional<long long>& value, long long low, long long high) {
    return value && *value >= low && *value <= high;
}

// The challenge a report names by its weekly board id "wc_<cid>"; nothing for another form.
std::optional<long long> ReportedChallenge(const Call& call) {
    const std::string id = call.Param("wc_id");
    if (id.rfind("wc_", 0) != 0 || id.size() <= 3 || id.size() > 21 ||
        id.find_first_not_of("0123456789", 3) != std::string::npos)
        return std::nullopt;
    return std::stoll(id.substr(3));
}

// With a challenge the client's report is held to it: the board ids of an honoured challenge (the
// week's, or the one just ended, which a client still shows), a weekly score that is one of its
// drawings, increments of 0 or 1 and a timer within a day; the monthly and all-time boards and the
// summed seconds count each weekly score of a player once.
Reply ChallengeUpdate(Call& call, long long user, Boards& boards) {
    const Challenge& challenge = *boards.challenge;
    const std::optional<long long> cid = ReportedChallenge(call);
    if (!cid || !Challenge::IsHonoured(*cid, call.now)) return call.Error("invalid_params");
    const Challenge::Week week = Challenge::WeekOf(*cid);
    const std::string weeklyId = "wc_" + std::to_string(week.cid);
    const std::optional<long long> weekly = Score(call, "wcs");
    const std::optional<long long> monthly = Score(call, "mcd");
    const std::optional<long long> allTime = Score(call, "ad");
    const std::optional<long long> timed = Score(call, "gcs");
    if (call.Param("mc_id") != "mc_" + std::to_string(week.monthCid) ||
        call.Param("alltime_id") != Challenge::kAllTimeId ||
        !InRange(weekly, 1, static_cast<long long>(challenge.drawings.size())) || !InRange(monthly, 0, 1) ||
        !InRange(allTime, 0, 1) || !InRange(timed, 0, Challenge::kMaxTimerSeconds) ||
        call.Param("gc_id") != weeklyId + "_gc_" + std::to_string(*weekly))
        return call.Error("invalid_params");
    Challenge::NotePlayed(call.storage, user, week.cid, call.now);
    Best(call.storage, weeklyId, user, *weekly, false);
    if (call.IntParam("timer_enabled") != 0) Best(call.storage, call.Param("gc_id"), user, *timed, true);
    if (!CountOnce(call.storage, user, weeklyId, *weekly)) return Envelope().ToReply();
    const std::string monthlyId = call.Param("mc_id");
    AddScore(call.storage, monthlyId, user, *monthly, *timed);
    AddScore(call.storage, Challenge::kAllTimeId, user, *allTime, *timed);
    AddScore(call.storage, weeklyId, user, 0, *timed);
    return Envelope().ToReply();
}

// Either every board takes the update, or none: a sum beyond the range of a score refuses it whole.
Reply Update(Call& call, long long user, Boards& boards) {
    if (boards.challenge) return ChallengeUpdate(call, user, boards);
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
    if (__builtin_add_overflow(ScoreOf(call.storage, monthlyId, user), *monthly, &monthlySum)) {
        return call.Error("invalid_params");
    }
    const long long allTimeBefore = allTimeId == monthlyId ? monthlySum : ScoreOf(call.storage, allTimeId, user);
    if (__builtin_add_overflow(allTimeBefore, *allTime, &allTimeSum)) return call.Error("invalid_params");
    Best(call.storage, call.Param("wc_id"), user, *weekly, false);
    SetScore(call.storage, monthlyId, user, monthlySum);
    SetScore(call.storage, allTimeId, user, allTimeSum);
    if (call.IntParam("timer_enabled") != 0) Best(call.storage, call.Param("gc_id"), user, *timed, true);
    return Envelope().ToReply();
}

// The players the body names ("gamelist_ids"), and the caller; nullopt for a body that is not JSON, or
// longer than a mebibyte, or naming more than kMaxBoardPlayers.
std::optional<std::set<long long>> Wanted(const Call& call, long long user) {
    std::set<long long> wanted{user};
    if (call.body.empty()) return wanted;
    if (call.body.size() > kMaxBoardBody) return std::nullopt;
    rapidjson::Document body;
    if (!cocos2d::JsonReader::parse(call.body, body) || !body.IsObject()) return std::nullopt;
    if (body.HasMember("gamelist_ids") && body["gamelist_ids"].IsArray()) {
        if (body["gamelist_ids"].Size() > kMaxBoardPlayers) return std::nullopt;
        for (const auto& id : body["gamelist_ids"].GetArray()) {
            if (id.IsUint64()) wanted.insert(static_cast<long long>(id.GetUint64()));
        }
    }
    return wanted;
}

// The score with the summed seconds in its fraction: (kMaxFraction - seconds) / kMaxFraction written out in
// its five decimal places, so fewer seconds read as a larger score; no fraction without seconds.
std::string ScoreText(long long score, long long seconds) {
    if (seconds == 0) return std::to_string(score);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, "%05lld", kMaxFraction - seconds);
    return std::to_string(score) + "." + fraction;
}

std::string BoardRow(Call& call, long long member, const std::string& score, size_t rank) {
    const std::optional<Account> account = call.storage.AccountById(member);
    return "{\"member\":" + JsonString(std::to_string(member)) + ",\"score\":" + score +
           ",\"rank\":" + std::to_string(rank) +
           ",\"member_data\":{\"kdid:username\":" + JsonString(account ? account->username : "") + "}}";
}

// The players with a score in board order, then every other player asked for (the caller included) with
// score 0, so that the client can offer to nudge them.
Reply Read(Call& call, long long user, Boards& boards) {
    const std::string id = call.Param("lb_id");
    if (id.empty()) return call.Error("missing_params");
    std::optional<std::set<long long>> wanted = Wanted(call, user);
    if (!wanted) return call.Error("invalid_params");
    const bool lowerWins = IsTimerBoard(id);
    const bool withTime = boards.challenge && boards.challenge->timed && !lowerWins;
    const std::vector<BoardRowData> rows = RowsOf(call.storage, id);
    std::map<long long, long long> seconds;
    for (const BoardRowData& row : rows) seconds[row.user] = row.seconds;
    const auto secondsOf = [&seconds, withTime](long long member) {
        return withTime ? std::clamp<long long>(seconds[member], 0, kMaxFraction - 1) : 0;
    };
    std::vector<std::pair<long long, long long>> ranked;
    for (const BoardRowData& row : rows) ranked.emplace_back(row.user, row.score);
    // Equal scores: fewer seconds first.
    std::stable_sort(ranked.begin(), ranked.end(), [&secondsOf, lowerWins](const auto& a, const auto& b) {
        if (a.second != b.second) return lowerWins ? a.second < b.second : a.second > b.second;
        return secondsOf(a.first) < secondsOf(b.first);
    });
    std::string text = "[";
    for (size_t i = 0; i < ranked.size(); ++i) {
        const auto [member, score] = ranked[i];
        if (score == 0 || wanted->erase(member) == 0) continue;
        if (text.size() > 1) text += ",";
        text += BoardRow(call, member, ScoreText(score, secondsOf(member)), i + 1);
    }
    for (const long long member : *wanted) {
        if (text.size() > 1) text += ",";
        text += BoardRow(call, member, "0", 0);
    }
    text += "]";
    return Envelope()
        .SetRaw("leaderBoardData", text)
        .Set("maxFraction", withTime ? kMaxFraction : 0)
        .Set("username_key", "kdid:username")
        .Set("fbid_key", "kdid:fbid")
        .ToReply();
}

Reply Count(Call& call, long long, Boards&) {
    const std::string id = call.Param("lb_id");
    if (id.empty()) return call.Error("missing_params");
    const auto rows = call.storage.Rows("SELECT COUNT(*) FROM board_scores WHERE board = ?", {id});
    return Envelope().Set("count", rows.empty() ? 0 : std::stoll(rows[0][0])).ToReply();
}

Reply Milestone(Call& call, long long user, Boards& boards, long long bombProductId) {
    const std::string milestone = call.Param("ms_id");
    if (milestone.empty()) return call.Error("missing_params");
    if (milestone.size() > kMaxMilestoneIdLength) return call.Error("invalid_params");
    // With a challenge only the milestones of an honoured challenge pay, each what the document says.
    long long cid = 0;
    const Challenge::Milestone* known =
        boards.challenge ? boards.challenge->MilestoneById(milestone, call.now, cid) : nullptr;
    if (boards.challenge && known == nullptr) return call.Error("invalid_params");
    const long long quantity = known != nullptr ? known->quantity : kMilestoneBombs;
    if (known != nullptr) Challenge::NotePlayed(call.storage, user, cid, call.now);
    // Each milestone pays once per player, also across restarts of the server.
    if (call.storage.Tally(kMilestoneTally, user, milestone) > 0) {
        return Envelope().Set("awarded", 0).Set("reward_quantity", 0).ToReply();
    }
    call.storage.AddTally(kMilestoneTally, user, milestone, 1, call.now);
    const InventoryItem item = call.storage.AddItems(user, bombProductId, quantity);
    return Envelope()
        .Set("awarded", 1)
        .Set("reward_quantity", quantity)
        .SetRaw("inventory_item", "{\"product_id\":" + std::to_string(bombProductId) +
                                      ",\"inventory_item_id\":" + std::to_string(item.itemId) +
                                      ",\"quantity\":" + std::to_string(item.quantity) + "}")
        .ToReply();
}

}  // namespace

void AddLeaderboardCalls(GameServer& server) {
    auto boards = std::make_shared<Boards>();
    boards->challenge = server.GetOptions().challenge;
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
