// The timed mode's progress and rewards (metrics in the user record, coins, milestone bombs, the score
// report), and around the runs its hints, nudges, news tray and posts.
#include <algorithm>
#include <cstdlib>
#include <random>

#include "BlitzquizFBShareEvent.h"
#include "BlitzquizManager.h"
#include "CurrencyManager.h"
#include "EconomyOutbox.h"
#include "EventManager.h"
#include "FacebookImpl.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "KDEventsManager.h"
#include "LeaderboardOps.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "ServerCallText.h"
#include "Spinner.h"
#include "UserManager.h"
#include "Util.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/model/GameListState.h"
#include "game/model/UserData.h"
#include "game/ui/ErrorPopup.h"

namespace {

constexpr float kBqShareDelay = 0.15f;
constexpr const char* kBqShareErrorKey = "weekly_challenge.fb_share.error";
constexpr const char* kBqPermissionRefusedKey = "errors.fb_permission_refused";

// The hint's shuffle: CC_RANDOM_SEED fixes it, as it fixes every random pick a test or a replay checks.
std::mt19937& BqHintRandom() {
    // Seeded once, on first use, so a later change of the variable has no effect. Text that does
    // not start with a number seeds with 0.
    static std::mt19937 random = [] {
        const char* seed = std::getenv("CC_RANDOM_SEED");
        return seed != nullptr && *seed != '\0'
                   ? std::mt19937(static_cast<unsigned>(std::strtoul(seed, nullptr, 10)))
                   : std::mt19937(std::random_device{}());
    }();
    return random;
}

// The word's whole UTF-8 characters (a lead byte with its continuation bytes).
std::vector<std::string> BqHintCharacters(const std::string& word) {
    std::vector<std::string> characters;
    for (unsigned char c : word) {
        // Continuation bytes have the bit pattern 10xxxxxx and join the character before them, so
        // the two bytes C3 A9 stay together as one "é". A stray one at the start of the word
        // becomes an entry of its own.
        if ((c & 0xC0) == 0x80 && !characters.empty()) {
            characters.back() += static_cast<char>(c);
        } else {
            characters.emplace_back(1, static_cast<char>(c));
        }
    }
    return characters;
}

std::string BqUserIdText(uint64_t id) {
    return std::to_string(id);
}

}  // namespace

// --- Progress and rewards ---

int BlitzquizManager::GetTotalTimeTakenForChallenge() {
    // guessTime is the part of the running drawing that totalTime already includes, so it is taken
    // off again. With totalTime 120, guessTime 20 and the drawing now at 35 seconds, the total is
    // 35 + 120 - 20 = 135.
    return static_cast<int>(m_timeTaken) + Metric("totalTime") - Metric("guessTime");
}

// In modes 1 and 3 only the drawing after the last one solved is credited: a second call for the same
// drawing (a double tap, a board shown twice) grants nothing again.
void BlitzquizManager::SaveCorrectChallengeStatus() {
    if (!OnMainThread()) return;
    if (m_mode == ModeEvent) {
        // A second answer to the same drawing (a double tap, a board shown twice) pays nothing again.
        if (!KDEventsManager::IsRunningDrawingUnpaid()) return;
        // The event mode keeps its progress in KDEventsManager. It therefore returns at the end of
        // this block, before the weekly metrics, the milestone and the score report.
        const int coins = KDEventsManager::GetRunningDrawingCoins();
        CurrencyManager::GetInstance()->OnEventChallengeGuessed(coins, 0);
        XTracker::GetTracker()->LogCount("blitz_q_event", std::to_string(KDEventsManager::_KDEventID).c_str(),
                                         "reward", "coins", std::to_string(coins).c_str(), "");
        KDEventsManager::IncrementProgressForEventChallenge(-1, KDEventsManager::_KDEventsRunningChallenge.id,
                                                            coins);
        return;
    }
    if (!m_challenge || (m_mode != ModeWeekly && m_mode != ModeBonus)) return;
    const bool bonus = m_mode == ModeBonus;
    const int n = m_currentDrawingNumber;
    // With 4 drawings recorded as guessed, only drawing 5 gets through. Writing n into the same
    // metric further down is what closes the door to a repeat.
    if (n != Metric(bonus ? "bonusDrawingsGuessed" : "drawingsGuessed") + 1) return;
    const int reward = m_currentDrawing.reward;
    CurrencyManager::GetInstance()->OnChallengeGuessed(reward);
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    if (bonus) {
        SetMetric("bonusRewardsEarned", Metric("bonusRewardsEarned") + reward);
        SetMetric("bonusDrawingsGuessed", n);
    } else {
        // Weekly drawings alone can carry a milestone. The lookup uses the current drawing number,
        // not the metrics, so it does not depend on the updates below.
        GrantMilestoneReward();
        // The total must be taken before guessTime is reset, because the formula subtracts it. In
        // a case with 35, 120 and 20 seconds, reading it after the reset would give 155 instead of
        // 135.
        const int total = GetTotalTimeTakenForChallenge();
        SetMetric("completedTime", YondelServer::GetNow());
        SetMetric("rewardsEarned", Metric("rewardsEarned") + reward);
        SetMetric("drawingsGuessed", n);
        // The finished drawing is now wholly inside totalTime, so the next one starts with nothing
        // to subtract.
        SetMetric("guessTime", 0);
        SetMetric("totalTime", total);
    }
    if (user != nullptr) user->IncrementGuessCounter();
    // One save after the last metric, so that the record holds the reward, the count and the times
    // together.
    SaveUser();
    // Bonus drawings earn coins but are not reported to the leaderboards.
    if (!bonus) ReportScore(n);
    CurrencyManager* currency = CurrencyManager::GetInstance();
    TrackCount("guess_success", std::to_string(n).c_str(), std::to_string(currency->getCoinCount()).c_str(),
               std::to_string(currency->getBombCount()).c_str(), bonus ? 0 : static_cast<int>(m_timeTaken));
    // Asked after the metrics were written, so the drawing just solved is already counted.
    if (bonus ? IsCurrentBonusChallengeCompleted() : IsCurrentChallengeCompleted()) TrackCount("completed");
}

// Needs m_challenge to be set, which SaveCorrectChallengeStatus has checked before calling.
void BlitzquizManager::ReportScore(int drawingNumber) {
    const std::string weekly = GetCurrentChallengeLeaderboardId();
    const std::string monthly = GetMonthlyChallengeLeaderboardId();
    // Built from the drawing number passed in, so the report names the board of the drawing that
    // was solved.
    const std::string timer = weekly + "_gc_" + std::to_string(drawingNumber);
    // Kept until the server has answered it, across outages, restarts and logins.
    EconomyOutbox::GetInstance()->Post(new UpdateChallengeLeaderBoardOp(
        weekly.c_str(), monthly.c_str(), m_allTimeId.c_str(), static_cast<unsigned>(drawingNumber), 1, 1,
        timer.c_str(), m_timeTaken, m_challenge->timedChallenge, this, Context(KindReport)));
}

void BlitzquizManager::SaveContinueChallengeStatus() {
    if (!OnMainThread() || m_mode != ModeWeekly || !m_challenge) return;
    // Taken before guessTime is overwritten, since the old value must still be subtracted. Leaving
    // at 20 seconds with totalTime 100 stores 20 and 120. Leaving the same drawing again at 50
    // gives 50 + 120 - 20 = 150, not 170.
    const int total = GetTotalTimeTakenForChallenge();
    SetMetric("completedTime", YondelServer::GetNow());
    // The time spent so far stays on record, so that the next total for this drawing adds only
    // what came after it.
    SetMetric("guessTime", static_cast<int>(m_timeTaken));
    SetMetric("totalTime", total);
    SaveUser();
}

void BlitzquizManager::GrantMilestoneReward() {
    if (!m_challenge) return;
    // The id is made from the challenge and the drawing number. Most often the question is simply
    // whether such a milestone exists: a drawing without one ends here and nothing is posted.
    const std::string id = GetMilestoneId(m_challenge->currentCid, m_currentDrawingNumber);
    const auto found = m_challenge->milestonesById.find(id);
    if (found == m_challenge->milestonesById.end()) return;
    const ChallengeMilestone& milestone = found->second;
    const std::vector<unsigned char> body = ServerCallText::Json([&milestone](ServerCallText::JsonWriter& w) {
        w.StartObject();
        w.Key("reward_id");
        w.Int(milestone.rewardId);
        w.Key("quantity");
        w.Int(milestone.quantity);
        w.EndObject();
    });
    // Kept until the server has answered it: the bombs shown are paid whatever the network does.
    EconomyOutbox::GetInstance()->Post(
        new GrantChallengeMilestoneRewardOp(id.c_str(), body, this, Context(KindClaim)));
}

// The claim's answer for good (the outbox sent it again until then): a refusal is not repeated.
void BlitzquizManager::OnClaimReply(YondelServerOp* op) {
    if (op->result != 1 || !op->reply.IsObject()) return;
    const rapidjson::Value& reply = op->reply;
    const auto awarded = reply.FindMember("awarded");
    // A reply whose awarded value is missing, not an integer or 0 changes neither the inventory
    // nor the metrics.
    if (awarded == reply.MemberEnd() || !awarded->value.IsInt() || awarded->value.GetInt() == 0) return;
    const auto item = reply.FindMember("inventory_item");
    const bool hasItem = item != reply.MemberEnd() && item->value.IsObject();
    // The inventory is updated first, because TrackMilestoneGoods reports the bomb count as it
    // stands after the grant.
    if (hasItem) CurrencyManager::GetInstance()->ProcessInventoryUpdate(item->value);
    const auto quantity = reply.FindMember("reward_quantity");
    const int granted =
        quantity != reply.MemberEnd() && quantity->value.IsInt() ? quantity->value.GetInt() : 0;
    // The server's own quantity is added, not the one shown in the milestone. If it is missing, 0
    // is added and the metric keeps its value.
    SetMetric("bombsEarned", Metric("bombsEarned") + granted);
    SaveUser();
    TrackCount("bomb", std::to_string(GetNextDrawingIndex()).c_str(), std::to_string(granted).c_str());
    if (hasItem) TrackMilestoneGoods(item->value, granted);
}

// The bombs a milestone granted, as goods bought with a reward.
void BlitzquizManager::TrackMilestoneGoods(const rapidjson::Value& item, int granted) {
    // item must be an object, which the caller has checked. An id that is missing or not an
    // unsigned integer is tracked as 0.
    const auto id = item.FindMember("inventory_item_id");
    const uint64_t itemId = id != item.MemberEnd() && id->value.IsUint64() ? id->value.GetUint64() : 0;
    const CurrencyManager* currency = CurrencyManager::GetInstance();
    XTracker::GetTracker()->logGoodsPurchase(std::to_string(itemId).c_str(), "consumable", "bomb", granted,
                                             "reward", 0, currency->getCoinCount(), currency->getBombCount());
}

void BlitzquizManager::OnReportReply(YondelServerOp* op) {
    if (op->result != 1) return;
    // The reported score makes the cached standings out of date, so they are emptied and fetched
    // again when next opened. The current drawing's timer board is kept for GetNextRankUserInfo.
    // After a failed report the cached rows stay.
    ClearNonTimerLeaderboardData();
}

int BlitzquizManager::GuessesPendingForNextMilestone() const {
    if (!m_challenge) return 0;
    const int n = m_currentDrawingNumber;
    int next = -1;
    for (int target : m_challenge->milestoneTargets) {
        // Looks for the smallest target not below the current drawing, so the targets need no
        // order. With targets 5, 10 and 20, drawing 7 gives 3 and drawing 10 gives 0.
        if (target >= n && (next < 0 || target < next)) next = target;
    }
    // 0 stands for a milestone on this very drawing and also for none being left, so a caller
    // cannot tell the two apart from the number.
    return next < 0 ? 0 : next - n;
}

// --- Hints ---

bool BlitzquizManager::CanSendHintLN() const {
    // A reveal of 0 turns hints off, and it has to be checked here: GenerateHint itself would
    // still show one character.
    return !m_guessingWord.empty() && m_hintReveal != 0;
}

// Shows a share of the word's characters at random places and an underscore for the rest. It
// counts whole characters, so an accented letter is never cut in two. A space in the word counts
// as a character and can be hidden too.
std::string BlitzquizManager::GenerateHint() const {
    const std::vector<std::string> characters = BqHintCharacters(m_guessingWord);
    if (characters.empty()) return "";
    const size_t length = characters.size();
    // The division rounds down: 7 characters at 40 percent show 2. The clamp keeps at least one
    // visible, so 3 characters at 10 percent show 1 and not 0, and a reveal above 100 shows the
    // whole word.
    const long long shown = std::clamp<long long>(static_cast<long long>(length) * m_hintReveal / 100, 1,
                                                  static_cast<long long>(length));
    std::vector<size_t> order(length);
    for (size_t i = 0; i < length; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), BqHintRandom());
    std::vector<bool> hidden(length, false);
    // The first entries of the shuffled order are hidden. As each index occurs once in it, exactly
    // shown characters remain visible.
    for (size_t i = 0; i < length - static_cast<size_t>(shown); ++i) hidden[order[i]] = true;
    std::string hint;
    // Each character is followed by a space, the last one included. "cat" with its middle letter
    // shown becomes "_ a _ " with the space at the end.
    for (size_t i = 0; i < length; ++i) hint += (hidden[i] ? std::string("_") : characters[i]) + " ";
    return hint;
}

void BlitzquizManager::ScheduleLNForHint() {
    LocalNotificationManager::ScheduleWeeklyChallengeHintNotification(GetCurrentChallengeId(),
                                                                      m_currentDrawingNumber);
}

// --- Pushes and nudges ---

void BlitzquizManager::SendChallengeStartedNotification() {
    const GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    const std::vector<uint64_t> opponents =
        list != nullptr ? list->GetOpponentsIds() : std::vector<uint64_t>{};
    std::vector<uint64_t> friends;
    const UserData* local = UserManager::GetInstance()->GetLocalUserData();
    const uint64_t own = local != nullptr ? local->GetFacebookID() : 0;
    if (GameSettings::GetIsLoggedIntoFacebook()) {
        for (const FacebookImpl::UserInfo* info : FacebookImpl::GetInstance()->GetFriendList()) {
            char* end = nullptr;
            const unsigned long long id = info != nullptr ? std::strtoull(info->id.c_str(), &end, 10) : 0;
            // end must have reached the end of the text, so an id such as "123abc" is dropped, as
            // are 0 and the player's own id. For a null entry id is 0, and the test stops before
            // it looks at end.
            if (id != 0 && end != nullptr && *end == '\0' && id != own) friends.push_back(id);
        }
    }
    // The lists are handed on even if both are empty.
    if (GetLinks().sendChallengeStartedNotification)
        GetLinks().sendChallengeStartedNotification(opponents, friends);
}

bool BlitzquizManager::canNudgePlayer(uint64_t userId) {
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    return user != nullptr &&
           user->CanNudgeForChallenge(GetCurrentChallengeId(), BqUserIdText(userId).c_str());
}

void BlitzquizManager::NudgePlayer(uint64_t userId, uint64_t) {
    if (!OnMainThread() || !canNudgePlayer(userId)) return;
    const std::string id = BqUserIdText(userId);
    if (GetLinks().sendChallengeNotification) GetLinks().sendChallengeNotification(userId);
    // The local user needs no null test here, because canNudgePlayer returns true only when there
    // is one.
    UserManager::GetInstance()->GetLocalUserData()->NudgedForChallenge(GetCurrentChallengeId(), id.c_str());
    // Saved at once, so that the nudge just recorded is in the stored record and not only in
    // memory.
    SaveUser();
    const std::string board = GetCurrentChallengeLeaderboardId();
    XTracker::GetTracker()->LogCount(GetCounterName(), board.c_str(), "nudge", id.c_str());
}

void BlitzquizManager::NudgeAll(const std::vector<uint64_t>& userIds) {
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    if (!OnMainThread() || user == nullptr) return;
    std::vector<uint64_t> nudged;
    for (uint64_t id : userIds) {
        const std::string text = BqUserIdText(id);
        if (!user->CanNudgeForChallenge(GetCurrentChallengeId(), text.c_str())) continue;
        // Recorded right after its check, inside the loop, so an id that comes twice in the list
        // is tested the second time against the updated record.
        user->NudgedForChallenge(GetCurrentChallengeId(), text.c_str());
        nudged.push_back(id);
    }
    if (GetLinks().sendChallengeNotificationToAll) GetLinks().sendChallengeNotificationToAll(nudged);
    SaveUser();
}

// --- Home tile, new tag, news tray ---

int BlitzquizManager::HomeTileEnabled() const {
    const UserData* user = UserManager::GetInstance()->GetLocalUserData();
    if (user == nullptr) return 0;
    const long long left = static_cast<long long>(m_minTurnCount) - user->GetTurnCounter();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Not a plain query: each true answer uses up one of the allowed showings and saves the record.
// Call it once per showing. With m_newTagSessions at 3 and a fresh metric, the fourth call returns
// false.
bool BlitzquizManager::CanShowNewTag() {
    if (HomeTileEnabled() != 0 || IsCurrentChallengeCompleted() || !m_challenge) return false;
    const int shown = Metric("newTagSession");
    if (shown >= m_newTagSessions) return false;
    SetMetric("newTagSession", shown + 1);
    SaveUser();
    return true;
}

bool BlitzquizManager::CanShowChallengeNewsTray() {
    // This only reads the remaining opens. They are used up by UpdateNewsTrayOpenCount, which has
    // to be called separately.
    if (!m_challenge || !m_enabled || !m_newsTray.enabled || HomeTileEnabled() != 0 ||
        m_newsTray.remainingOpens <= 0)
        return false;
    GameListManager* games = GameListManager::GetInstance();
    // The tray is for a player who has games running but none waiting for a move.
    if (games->GetActiveGames().empty() || !games->GetYourTurnGames(false).empty()) return false;
    // A finished weekly challenge still qualifies while it has bonus drawings that are not done.
    return !IsCurrentChallengeCompleted() ||
           (m_challenge->bonusDrawingCount > 0 && !IsCurrentBonusChallengeCompleted());
}

void BlitzquizManager::UpdateNewsTrayOpenCount() {
    // Only the count in memory changes here. It may drop below 0, which the test in
    // CanShowChallengeNewsTray treats like 0.
    --m_newsTray.remainingOpens;
}

std::string BlitzquizManager::GetNewsTrayCmd() const {
    return m_challenge && m_newsTray.enabled ? m_newsTray.cmd : "";
}

// --- Posts ---

void BlitzquizManager::StartPost(int kind, const std::function<void()>& again,
                                 const std::function<void()>& count) {
    FacebookImpl* social = FacebookImpl::GetInstance();
    // With permission the post is counted, its kind remembered and the dialog scheduled. Without
    // it the permission is requested first, and again starts the whole post anew once it has been
    // granted.
    if (social->HasSharePermission()) {
        // Counting happens only on this branch, so a post that first has to ask for permission is
        // counted once, on its second pass.
        count();
        // Kind 1 is an overtaken friend, 2 a milestone and 3 a finished challenge.
        // StartFacebookShare and WallToWallPostCompleted both read it later.
        m_shareKind = kind;
        Spinner::GetInstance()->ShowSpinner(
            LocalizationManager::GetInstance()->GetLanguageString("weekly_challenge.fb_share.loading"),
            false);
        // A repeat of 0 makes the scheduler call StartFacebookShare a single time, after the delay
        // of 0.15 seconds.
        cocos2d::Director::getInstance()->getScheduler()->schedule(
            CC_SCHEDULE_SELECTOR(BlitzquizManager::StartFacebookShare), this, 0.0f, 0, kBqShareDelay, false);
        return;
    }
    // again is captured by copy, because the answer can come after StartPost has returned and its
    // arguments are gone.
    social->RequestPublishPermission([again](const std::string&) {
        if (FacebookImpl::GetInstance()->HasSharePermission()) return again();
        ErrorPopup::ShowErrorMessage(kBqPermissionRefusedKey);
    });
}

void BlitzquizManager::PostOvertakenFriend() {
    StartPost(
        1, [this] { PostOvertakenFriend(); },
        [this] { TrackCount("share", "overtaken", std::to_string(GetNextDrawingIndex()).c_str()); });
}

void BlitzquizManager::PostMilestoneReward(int quantity) {
    // Counted here and not in the count callback, since the quantity is known only on this first
    // call. The retry passes 0, which keeps the same post from being counted twice.
    if (quantity > 0) {
        TrackCount("share", "milestone", std::to_string(GetNextDrawingIndex()).c_str(),
                   std::to_string(quantity).c_str());
    }
    StartPost(
        2, [this] { PostMilestoneReward(0); }, [] {});
}

void BlitzquizManager::PostChallengeComplete() {
    StartPost(
        3, [this] { PostChallengeComplete(); }, [this] { TrackCount("share", "challenge_complete"); });
}

void BlitzquizManager::StartFacebookShare(float) {
    // Hidden before the checks, so the early returns do not leave the spinner behind an error
    // popup.
    Spinner::GetInstance()->HideSpinner();
    FacebookImpl* social = FacebookImpl::GetInstance();
    if (!GameSettings::GetIsLoggedIntoFacebook()) return ErrorPopup::ShowErrorMessage(kBqShareErrorKey);
    // Login and permission are tested again, as either may have changed during the delay.
    if (!social->HasSharePermission()) return ErrorPopup::ShowErrorMessage(kBqPermissionRefusedKey);
    LocalizationManager* texts = LocalizationManager::GetInstance();
    std::string prefix = "weekly_challenge.fb_share.overtaken_share";
    // The targeted text needs a social id, which GetNextRankUserInfo sets only for someone found
    // in the friend list. A friend known as a local user gets the general text.
    if (m_shareKind == 1 && m_nextRank && m_nextRank->socialId != 0)
        prefix = "weekly_challenge.fb_share.overtaken_target_share";
    if (m_shareKind == 2) prefix = "weekly_challenge.fb_share.milestone_share";
    if (m_shareKind == 3)
        prefix = m_mode == ModeBonus ? "weekly_challenge.fb_share.bonus_challenge_complete_share"
                                     : "weekly_challenge.fb_share.challenge_complete_share";
    std::string title = texts->GetLanguageString(prefix + ".title");
    std::string text = texts->GetLanguageString(prefix + ".text");
    const UserData* user = UserManager::GetInstance()->GetLocalUserData();
    const std::string name = user != nullptr ? user->GetFacebookName() : "";
    if (m_shareKind == 1) {
        if (m_nextRank) title = texts->FormatString(title, "friend_name", m_nextRank->displayName);
        text = texts->FormatString(text, "yy", Util::SecondsToCompleteString(static_cast<int>(m_timeTaken)));
    } else if (m_shareKind == 3 && m_mode != ModeBonus) {
        // The average seconds per weekly drawing, at least 1.
        const int drawings = m_challenge ? m_challenge->drawingCount : 0;
        // Integer division drops the remainder, so 95 seconds over 10 drawings give 9. No drawings
        // give 0, which the next line raises to 1.
        const int average = drawings > 0 ? Metric("totalTime") / drawings : 0;
        title = texts->FormatString(title, "yy", Util::SecondsToCompleteString(std::max(average, 1)));
    }
    title = texts->FormatString(title, "LocalFacebookName", name);
    // The callback carries no kind of its own. It relies on m_shareKind still holding this post's
    // kind when the dialog ends.
    social->DialogLink(texts->GetLanguageString(prefix + ".link"), title, text,
                       texts->GetLanguageString(prefix + ".image"),
                       [this](const std::string& result) { WallToWallPostCompleted(result); });
}

// The result text is not read, so the same steps follow whatever it says.
void BlitzquizManager::WallToWallPostCompleted(const std::string&) {
    const int kind = m_shareKind;
    // Copied and reset before anything else runs, so a post started by a listener or by the next
    // panel keeps the kind it sets.
    m_shareKind = 0;
    if (kind == 2 || kind == 3) {
        BlitzquizFBShareEvent event;
        EventManager::GetInstance()->FireEvent(&event);
    } else if (kind == 1) {
        // Only the overtaken post leads on to the next drawing and pops the scene. Kinds 2 and 3
        // just announce that the share has ended, and kind 0 does nothing.
        ShowRewardPanelOrAdAndNextDrawing();
        cocos2d::Director::getInstance()->popScene();
    }
}
