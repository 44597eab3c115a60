// The timed mode's leaderboards: board ids, the row cache, the player ids sent with each request, the player
// count and the friend just overtaken.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "BlitzquizManager.h"
#include "ChallengePlayerCount.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "FacebookImpl.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "LeaderBoardLoadedEvent.h"
#include "LeaderboardOps.h"
#include "LeaderboardSelectionPopup.h"
#include "LocalizationManager.h"
#include "ServerCallText.h"
#include "Spinner.h"
#include "UserManager.h"
#include "base/Log.h"
#include "game/model/UserData.h"

namespace {

constexpr const char* kBqBoardBusyKey = "weekly_challenge.leaderboard_screen.server_busy";

// A whole decimal number within 64 bits, nothing else.
bool BqBoardDecimalId(const char* text, uint64_t& out) {
    // The empty string is refused up front, because the loop would otherwise accept it as 0. out
    // is written only on success, so after a false the caller still holds its earlier value.
    if (text == nullptr || *text == '\0') return false;
    uint64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        const auto digit = static_cast<uint64_t>(*c - '0');
        // The test comes before the multiplication, as an unsigned overflow would wrap without
        // notice. With value at 1844674407370955161 a digit 5 passes and gives the 64-bit maximum,
        // while a digit 6 lowers the limit to 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

// The score's whole part and fraction must fit the row: 1e300 does not.
bool BqBoardScoreFits(double score) {
    // Must hold before BqBoardRow casts the floor to int, since casting a double outside the int
    // range is undefined. The strict bound at the maximum plus 1.0 still admits 2147483647.5,
    // whose floor fits.
    return std::isfinite(score) && score >= std::numeric_limits<int>::min() &&
           score < static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
}

// Turns one element of the reply into a row. A missing or mistyped member, score or rank drops the
// whole row, while a missing name or social id only leaves that field at its default.
std::optional<LeaderBoardData> BqBoardRow(const rapidjson::Value& element, int position, double maxFraction,
                                          const std::string& nameKey, const std::string& socialKey) {
    if (!element.IsObject()) return std::nullopt;
    const auto member = element.FindMember("member");
    const auto score = element.FindMember("score");
    const auto rank = element.FindMember("rank");
    if (member == element.MemberEnd() || score == element.MemberEnd() || rank == element.MemberEnd() ||
        !member->value.IsString() || !score->value.IsNumber() || !rank->value.IsInt())
        return std::nullopt;
    LeaderBoardData row;
    if (!BqBoardDecimalId(member->value.GetString(), row.memberId)) return std::nullopt;
    const double s = score->value.GetDouble();
    if (!BqBoardScoreFits(s)) return std::nullopt;
    // floor rounds towards negative infinity, so the fraction is never negative: 42.25 splits into
    // 42 and 0.25, and -1.25 into -2 and 0.75.
    const double whole = std::floor(s);
    const double fraction = s - whole;
    // A score of exactly 0 counts as no score: the row keeps its member id and names, but score,
    // rank, position and time stay at their defaults.
    if (s != 0) {
        row.hasScore = true;
        row.score = static_cast<int>(whole);
        row.rank = rank->value.GetInt();
        row.position = position;
        // The fraction runs backwards, so a larger one means a smaller time. With maxFraction
        // 1000, a score of 42.25 gives 1000 - 250 = 750. A whole score carries no time at all.
        if (fraction != 0) row.time = static_cast<int>(std::lround(maxFraction - fraction * maxFraction));
    }
    const auto data = element.FindMember("member_data");
    if (data != element.MemberEnd() && data->value.IsObject()) {
        const auto name = data->value.FindMember(nameKey.c_str());
        if (name != data->value.MemberEnd() && name->value.IsString()) row.userName = name->value.GetString();
        // The social id arrives as text. If it is not a plain decimal number the field stays
        // untouched and the row is still kept.
        const auto social = data->value.FindMember(socialKey.c_str());
        if (social != data->value.MemberEnd() && social->value.IsString())
            BqBoardDecimalId(social->value.GetString(), row.socialId);
    }
    return row;
}

std::string BqBoardText(const rapidjson::Value& reply, const char* key, const char* fallback) {
    // The fallback also covers a key whose value is not a string. An empty string in the reply is
    // a valid answer and is returned as it is.
    if (!reply.IsObject()) return fallback;
    const auto found = reply.FindMember(key);
    return found != reply.MemberEnd() && found->value.IsString() ? found->value.GetString() : fallback;
}

}  // namespace

std::string BlitzquizManager::GetCurrentChallengeLeaderboardId() const {
    return "wc_" + std::to_string(GetCurrentChallengeId());
}

std::string BlitzquizManager::GetPreviousChallengeLeaderboardId() const {
    // Without a loaded challenge the id becomes "wc_0" rather than an empty string.
    return "wc_" + std::to_string(m_challenge ? m_challenge->previousCid : 0);
}

std::string BlitzquizManager::GetMonthlyChallengeLeaderboardId() const {
    return "mc_" + std::to_string(m_challenge ? m_challenge->monthCid : 0);
}

std::string BlitzquizManager::GetCurrentTimerChallengeLeaderboardId() const {
    // For challenge 12 and drawing 3 this gives "wc_12_gc_3". ReportScore builds the same form by
    // itself from its own drawing number, so a change here must be made there too.
    return GetCurrentChallengeLeaderboardId() + "_gc_" + std::to_string(m_currentDrawingNumber);
}

std::string BlitzquizManager::PeriodLeaderboardId(int period) const {
    switch (period) {
        case ThisWeek:
            return GetCurrentChallengeLeaderboardId();
        case LastWeek:
            return GetPreviousChallengeLeaderboardId();
        case ThisMonth:
            return GetMonthlyChallengeLeaderboardId();
        case AllTime:
            return GetAllTimeChallengeLeaderboardId();
        default:
            return "";
    }
}

void BlitzquizManager::LeaderboardOptionSelected(int period, bool showSpinner) {
    if (period < ThisWeek || period > AllTime) return;
    // If the rows are already cached, the loaded event is fired from inside this call, before
    // SetCurrentType has run.
    CheckAndLoadLeaderBoardData(PeriodLeaderboardId(period), LeaderboardNormal, showSpinner);
    LeaderboardSelectionPopup::SetCurrentType(period);
}

// Answers from the cache or sends a request. In normal mode both ways end in a
// LeaderBoardLoadedEvent, unless the request fails.
void BlitzquizManager::CheckAndLoadLeaderBoardData(const std::string& id, int mode, bool showSpinner) {
    if (!OnMainThread()) return;
    // A cached but empty board reads as nullptr here, so a board that was cleared, or that came
    // back without rows, is requested again.
    if (GetLeaderBoardData(id) != nullptr) {
        // Other modes want the rows in the cache and nothing more, so a hit ends without an event.
        if (mode != LeaderboardNormal) return;
        LeaderBoardLoadedEvent event(id);
        EventManager::GetInstance()->FireEvent(&event);
        return;
    }
    // The ids are built once and reused by later requests until ClearAllLeaderboardData empties
    // them.
    if (m_playerIds.empty()) PopulatePlayerIds();
    // The spinner's own flag rides on the operation, so its reply knows to hide it.
    YondelServer::GetChallengeLeaderBoard(id.c_str(), m_playerIds,
                                          static_cast<YondelServer::LeaderboardMode>(mode), showSpinner, this,
                                          Context(KindBoard));
    // Zeroing the count makes the next GetChallengePlayerCount ask the server again, even where
    // the experiment allows a cached count.
    m_playerCount = 0;
    if (!showSpinner) return;
    Spinner::GetInstance()->ShowSpinner(
        LocalizationManager::GetInstance()->GetLanguageString(kBqBoardBusyKey), false);
    // Marks the visible spinner as the leaderboard's own, which is what lets
    // ReleaseLeaderboardSpinner hide it.
    m_boardSpinnerShown = true;
}

// The spinner goes once, by the first of: a reply, the boards cleared (their replies are dropped), the
// screen that asked going away. A spinner shown since by someone else is not touched by a later reply.
void BlitzquizManager::ReleaseLeaderboardSpinner() {
    if (!m_boardSpinnerShown) return;
    m_boardSpinnerShown = false;
    Spinner::GetInstance()->HideSpinner();
}

// The pointer leads into the cache itself. It must not be kept across a reply for the same board
// or across the clearing methods, which replace or empty the rows.
const std::vector<LeaderBoardData>* BlitzquizManager::GetLeaderBoardData(const std::string& id) const {
    const auto found = m_boards.find(id);
    return found == m_boards.end() || found->second.empty() ? nullptr : &found->second;
}

void BlitzquizManager::PopulatePlayerIds() {
    if (!OnMainThread() || !m_playerIds.empty()) return;
    std::vector<uint64_t> opponents;
    for (const GameListState::Entry* entry : GameListManager::GetInstance()->GetActiveGames())
        opponents.push_back(entry->opponent);
    std::vector<uint64_t> friends;
    FacebookImpl* social = FacebookImpl::GetInstance();
    const UserData* local = UserManager::GetInstance()->GetLocalUserData();
    // Without a local user this is 0, so nothing but a friend id of 0 is filtered out below.
    const uint64_t own = local != nullptr ? local->GetFacebookID() : 0;
    if (GameSettings::GetIsLoggedIntoFacebook()) {
        for (const FacebookImpl::UserInfo* info : social->GetFriendList()) {
            uint64_t id = 0;
            // Friend ids are text. One that is not a plain decimal number is skipped, and so is
            // the player's own.
            if (info != nullptr && BqBoardDecimalId(info->id.c_str(), id) && id != own) friends.push_back(id);
        }
    }
    // A list without entries is left out of the body. With neither list the body is still an
    // object with no members, so m_playerIds is not empty and counts as filled.
    m_playerIds = ServerCallText::Json([&](ServerCallText::JsonWriter& w) {
        w.StartObject();
        if (!opponents.empty()) ServerCallText::WriteIds(w, "gamelist_ids", opponents);
        if (!friends.empty()) ServerCallText::WriteIds(w, "facebook_ids", friends);
        w.EndObject();
    });
}

void BlitzquizManager::OnBoardReply(YondelServerOp* op) {
    // The board id, mode and spinner flag are read from the request itself, not from the manager's
    // current state, as the player may have moved to another board since.
    const auto* request = dynamic_cast<const GetChallengeLeaderBoardOp*>(op);
    if (request == nullptr) return;
    // Done before the result is checked, so a failed request takes its spinner down as well.
    if (request->flag) ReleaseLeaderboardSpinner();
    if (op->result != 1) {
        cocos2d::log("error featching leaderboard");
        return;
    }
    const rapidjson::Value& reply = op->reply;
    const auto rows = reply.IsObject() ? reply.FindMember("leaderBoardData") : reply.MemberEnd();
    if (reply.IsObject() && rows != reply.MemberEnd() && rows->value.IsArray()) {
        const auto fraction = reply.FindMember("maxFraction");
        const double maxFraction =
            fraction != reply.MemberEnd() && fraction->value.IsNumber() ? fraction->value.GetDouble() : 0.0;
        // The new rows replace the whole board. A reply without a row array leaves the cached rows
        // as they were.
        m_boards[request->lbId] = PopulateLeaderBoardData(
            rows->value, std::isfinite(maxFraction) ? maxFraction : 0.0,
            BqBoardText(reply, "username_key", "kdid:username"), BqBoardText(reply, "fbid_key", "kdid:fbid"));
    }
    // A timer board is filled quietly. GetNextRankUserInfo reads it from the cache when it is
    // needed.
    if (request->mode == YondelServer::LeaderboardTimer) return;
    // This fires even if the reply held no usable rows, so a listener must be ready for
    // GetLeaderBoardData to return nullptr.
    LeaderBoardLoadedEvent event(request->lbId);
    EventManager::GetInstance()->FireEvent(&event);
}

std::vector<LeaderBoardData> BlitzquizManager::PopulateLeaderBoardData(const rapidjson::Value& rows,
                                                                       double maxFraction,
                                                                       const std::string& nameKey,
                                                                       const std::string& socialKey) {
    std::vector<LeaderBoardData> board;
    if (!rows.IsArray()) return board;
    board.reserve(rows.Size());
    int position = 0;
    for (const rapidjson::Value& element : rows.GetArray()) {
        // Counted before the row is checked, so a dropped element still uses up its place: if the
        // second of three is malformed, the others keep positions 1 and 3.
        ++position;
        if (std::optional<LeaderBoardData> row =
                BqBoardRow(element, position, maxFraction, nameKey, socialKey))
            board.push_back(std::move(*row));
    }
    return board;
}

void BlitzquizManager::ClearTimerLeaderboardData() {
    const auto found = m_boards.find(GetCurrentTimerChallengeLeaderboardId());
    // The rows go but the map entry stays, and GetLeaderBoardData treats the two cases alike.
    if (found != m_boards.end()) found->second.clear();
}

void BlitzquizManager::ClearNonTimerLeaderboardData() {
    const std::string timer = GetCurrentTimerChallengeLeaderboardId();
    for (auto& [id, rows] : m_boards) {
        // Only the current drawing's timer board survives. With drawing 4 running, "wc_12_gc_4" is
        // kept and "wc_12_gc_3" is emptied with the weekly and monthly boards.
        if (id != timer) rows.clear();
    }
}

// Requests still out for the emptied boards would fill them with rows of the old friend list: they are
// dropped with the generation.
void BlitzquizManager::ClearAllLeaderboardData() {
    if (!OnMainThread()) return;
    NewGeneration(BoardFamily);
    ReleaseLeaderboardSpinner();
    // With the ids gone, the next load collects the opponents and friends afresh.
    m_playerIds.clear();
    m_boards.clear();
}

// A return of 0 means the count is not known yet: a request has gone out, and a usable answer
// follows as a ChallengePlayerCount event.
int BlitzquizManager::GetChallengePlayerCount() {
    if (!OnMainThread()) return 0;
    if (ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_LOAD_TIME_OPTIMIZATION) >
            1 &&
        m_playerCount != 0)
        return m_playerCount;
    YondelServer::GetChallengePlayerCount(GetCurrentChallengeLeaderboardId().c_str(), this,
                                          Context(KindCount));
    return 0;
}

void BlitzquizManager::OnCountReply(YondelServerOp* op) {
    if (op->result != 1) {
        cocos2d::log("error GetChallengePlayerCountResponse");
        return;
    }
    // Stored before the threshold, so a count of 1 is kept but not announced. A reply without an
    // integer count stores 0, which makes the next call ask again.
    m_playerCount = PlayerCountOf(op->reply);
    if (m_playerCount < 2) return;
    ChallengePlayerCount event(m_playerCount);
    EventManager::GetInstance()->FireEvent(&event);
}

int BlitzquizManager::PlayerCountOf(const rapidjson::Value& reply) {
    if (!reply.IsObject()) return 0;
    const auto count = reply.FindMember("count");
    return count != reply.MemberEnd() && count->value.IsInt() ? count->value.GetInt() : 0;
}

// Picks the nearest score above the player's own time. With scores 30, 45 and 52 and a time of 40,
// the row with 45 is chosen. An equal score is not overtaken, and of two tied rows the first wins.
// The result points into rows.
const LeaderBoardData* BlitzquizManager::ChooseOvertaken(const std::vector<LeaderBoardData>& rows,
                                                         uint64_t self, unsigned timeTaken) {
    const LeaderBoardData* chosen = nullptr;
    for (const LeaderBoardData& row : rows) {
        // The cast keeps the comparison signed. Compared directly with an unsigned value, a
        // negative score would turn into a huge one and pass.
        if (row.memberId == self || !row.hasScore || row.score <= static_cast<long long>(timeTaken)) continue;
        if (chosen == nullptr || row.score < chosen->score) chosen = &row;
    }
    return chosen;
}

std::unique_ptr<ChallengeUserDetails> BlitzquizManager::GetNextRankUserInfo() {
    if (m_mode == ModeEvent || m_mode == ModeBonus || !m_challenge || !m_challenge->timedChallenge)
        return nullptr;
    const std::vector<LeaderBoardData>* rows = GetLeaderBoardData(GetCurrentTimerChallengeLeaderboardId());
    if (rows == nullptr) return nullptr;
    const LeaderBoardData* chosen = ChooseOvertaken(*rows, GameSettings::GetMobileUserID(), m_timeTaken);
    // The chosen row is copied into an object of its own, because clearing the timer board below
    // destroys the row that chosen points to.
    std::unique_ptr<ChallengeUserDetails> details;
    if (chosen != nullptr) {
        details = std::make_unique<ChallengeUserDetails>();
        details->userId = chosen->memberId;
        details->time = chosen->score;
        // A user already known locally takes precedence, and then details->socialId is not set.
        // The friend list is searched only if that lookup finds nobody.
        if (const UserData* user = UserManager::GetInstance()->GetUserData(chosen->memberId)) {
            details->displayName = user->GetUserName();
            details->picture = user->GetPictureAddress();
        } else if (chosen->socialId != 0) {
            for (const FacebookImpl::UserInfo* info : FacebookImpl::GetInstance()->GetFriendList()) {
                if (info == nullptr || info->id != std::to_string(chosen->socialId)) continue;
                details->displayName = info->name;
                details->socialId = chosen->socialId;
            }
        }
    }
    // The board is used up by this call, even if nobody was overtaken. A second call finds no rows
    // and returns nullptr until the board has been loaded again.
    ClearTimerLeaderboardData();
    return details;
}

const ChallengeUserDetails* BlitzquizManager::SetAndGetUserChallengeDetails() {
    // The manager owns the details, and the returned pointer lasts until the next call replaces
    // them. StartFacebookShare later reads the same object for the friend's name.
    m_nextRank = GetNextRankUserInfo();
    return m_nextRank.get();
}

bool BlitzquizManager::IsTimerEnabledForLeaderboard() const {
    return m_challenge && m_challenge->timedChallenge;
}
