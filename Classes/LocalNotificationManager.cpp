/*
 * Plans the game's local notifications and asks for the rewards attached to them.
 * ParseNotificationJson fills the shared state with settings, templates and daily configs. A
 * planner takes its template from there, sets text, name and server fire time, and calls
 * ScheduleNotification, which passes the item to the phone and then saves a database row. Later
 * runs use the rows to cancel reminders by name or type, and ClearExpiredNotifications uses them
 * to claim rewards. The lapsed-player reminder bypasses this path and has no row. Init opens the
 * database; without it several planners return at once.
 */
#include "LocalNotificationManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

#include "BlitzquizConstants.h"
#include "BlitzquizManager.h"
#include "CommandManager.h"
#include "CurrencyManager.h"
#include "CurrencyOps.h"
#include "EconomyOutbox.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "KDEventsManager.h"
#include "LocalNotificationInfo.h"
#include "LocalizationManager.h"
#include "LogoutEvent.h"
#include "NotificationDatabase.h"
#include "Notifications.h"
#include "SCNotifications.h"
#include "StringFormatter.h"
#include "UserManager.h"
#include "Util.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/RandomHelper.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"

namespace {

// In use until a configuration brings a text for the phone's system; Init puts it back.
const char kDefaultLapserMessage[] = "Your friends are waiting for you to draw. Play today!";
const char kDefaultFaqUrl[] = "https://support.drawguess.example/hc/en-us";
const char kProductName[] = "Sketchara";
// nameOf returns this when no name is known, and ScheduleGameExpireNotification compares with it
// to tell a missing name from a found one.
const char kNoName[] = "Someone";
// The lapsed-player message is kept in a buffer of 256 bytes.
constexpr size_t kLapserMessageLimit = 255;
// A planner call hands this many notifications over at most, whatever the configuration lists.
constexpr int kPlannerHandOverLimit = 256;
// Daily notes one config plans at most.
constexpr int kDailyNotesPerConfig = 100;
// Times a reward is asked again after a reply that left open whether it was paid; the server pays a
// reward once within its window, so asking again never pays twice.
constexpr int kRewardRetries = 2;
// Milestones longer than this take the second set of start times in
// ScheduleStreakChallengeNotification; one of exactly a week takes the first.
constexpr int kSecondsPerWeek = 604800;
constexpr long long kSecondsPerDay = 86400;
// Serves both as the name of the row and as the pattern that cancels it, so planning and
// cancelling stay matched as long as both use the constant.
constexpr const char* kEventNotStartedName = "KDEvents_NotifyNotStart";
constexpr const char* kEventNotCompletedName = "KDEvents_NotifyNotCompleted";
// A fire time this far ahead or further comes from a template time that was not a number: never shown.
constexpr long long kFurthestLead = INT32_MAX;

// The configuration's switches and numbers, at their defaults until a document is read.
struct NotificationSettings {
    int starterPackNextPopupTime = 432000;
    int starterPackNextPopupTurns = 15;
    int starterPackEnabled = 0;
    int starterPackEnabledPaid = 0;
    unsigned useMultiBombFeature = 0;
    unsigned frictionlessLogin = 0;
    bool seamlessUdidLogin = false;
    unsigned adColonyFlag = 0;
    unsigned adColonyInterEnabled = 0;
    unsigned adColonyInterDelay = 172800;
    unsigned adColonyInterTurns = 10;
    unsigned adColonyGuessDelay = 0;
    unsigned adColonyGuessCap = 0;
    bool adColonyBlitzReward = false;
    bool unityAdsEnabled = false;
    bool unityAdsRewardLocally = false;
    int unityAdsCoinReward = 0;
    int unityAdsBombReward = 0;
    unsigned gameCenterFlag = 0;
    unsigned prestitialCoolDown = 86400;
    unsigned prestitialSessionCap = 1;
    // Seconds before a game runs out at which its reminder fires; one day by default.
    unsigned expirationLeadTime = 86400;
    unsigned expirationAgedTime = 86400;
    // Seconds from planning to the new-player reminder; one day by default.
    unsigned newUserDelay = 86400;
    // Seconds after the last login at which the lapsed-player reminder fires; seven days by
    // default.
    unsigned lapserTime = 604800;
    unsigned lapserMaxLoginTime = 1209600;
    std::string lapserMessage = kDefaultLapserMessage;
    unsigned dailyLoginDelay = 3;
    std::string faqUrl = kDefaultFaqUrl;
    unsigned faqEnableLocale = 0;
    // Help pages by locale. parseFaqUrls also stores the "en_us" page under locales that have none
    // of their own.
    std::map<std::string, std::string> faqUrls;
    bool trackTurns = false;
};

// Reset replaces the whole struct, so a field added here goes back to its default without further
// code. _pendingRewards belongs to the manager's instance instead and has to be cleared
// separately.
struct ManagerState {
    NotificationSettings settings;
    std::map<int, std::unique_ptr<LocalNotificationTemplate>> templates;
    std::vector<DailyNotificationConfig> dailyConfigs;
    NotificationDatabase* database = nullptr;
    // Server time of the new-player reminder. 0 means that none is noted, which
    // ScheduleNewUserNotification requires before it plans one.
    long long newUserMark = 0;
    // Hand-overs left to the planner call under way, and how deep planner calls are nested.
    int handOversLeft = kPlannerHandOverLimit;
    int plannerDepth = 0;
    bool launchRefreshDone = false;
};

// Built on first use, so it does not depend on the order in which source files set up their
// globals.
ManagerState& state() {
    static ManagerState managerState;
    return managerState;
}

// Gathers the store changes of one pass over the store into one transaction.
class NotificationStoreBatch {
public:
    // The pointer is kept so that the batch ends on the same database it began on. Without a
    // database both ends do nothing.
    NotificationStoreBatch() : _database(state().database) {
        if (_database != nullptr) _database->BeginBatch();
    }
    ~NotificationStoreBatch() {
        if (_database != nullptr) _database->EndBatch();
    }
    // A copy would end the same batch a second time.
    NotificationStoreBatch(const NotificationStoreBatch&) = delete;
    NotificationStoreBatch& operator=(const NotificationStoreBatch&) = delete;

private:
    NotificationDatabase* _database;
};

// Bounds the hand-overs of one outermost planner call; its store changes land together.
class PlannerCall {
public:
    // Planners call one another, and ScheduleNotification opens a PlannerCall of its own. The
    // budget is refilled when the depth leaves 0, so nested calls draw on the same 256. Without
    // the depth test each ScheduleNotification would refill it and the limit would have no effect.
    PlannerCall() {
        if (state().plannerDepth++ == 0) state().handOversLeft = kPlannerHandOverLimit;
    }
    ~PlannerCall() { --state().plannerDepth; }
    PlannerCall(const PlannerCall&) = delete;
    PlannerCall& operator=(const PlannerCall&) = delete;

private:
    // As a member it begins before the constructor's body and ends after the destructor's, so the
    // depth has already gone down when the batch is closed. Batches nest here just as the planner
    // calls do.
    NotificationStoreBatch _batch;
};

// Maps the keys under "notification_templates" to their types. NOTIFY_DAILY and
// NOTIFY_STREAK_CHALLENGE are absent because parseDailyNotes and ParseNotificationJson create
// those two from other keys.
const std::map<std::string, NotifyType>& templateKinds() {
    static const std::map<std::string, NotifyType> kinds = {
        {"new_user", NOTIFY_NEW_USER},
        {"game_expiration", NOTIFY_GAME_EXPIRATION},
        {"auto_nudge", NOTIFY_AUTO_NUDGE},
        {"streak_expiration", NOTIFY_STREAK_EXPIRATION},
        {"weekly_challenge", NOTIFY_WEEKLY_CHALLENGE},
        {"weekly_challenge_hint", NOTIFY_WEEKLY_CHALLENGE_HINT},
        {"event_not_started", NOTIFY_EVENT_NOT_STARTED},
        {"event_not_completed", NOTIFY_EVENT_NOT_COMPLETED},
        {"turn_off_ads", NOTIFY_TURN_OFF_ADS},
    };
    return kinds;
}

// Gives null for a missing key and also when the value is not an object, where rapidjson's
// FindMember would assert. Callers can therefore look into a section of the wrong kind without
// testing it first. The result points into the document and is valid as long as that stays
// unchanged.
const rapidjson::Value* memberOf(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Each reader leaves the value as it is when the key is missing or holds another kind of value.
void readUnsigned(const rapidjson::Value& object, const char* key, unsigned& value) {
    const rapidjson::Value* member = memberOf(object, key);
    // IsUint refuses negative numbers, fractions and values above 4294967295, so none of them is
    // wrapped or cut into a setting.
    if (member != nullptr && member->IsUint()) value = member->GetUint();
}

void readInt(const rapidjson::Value& object, const char* key, int& value) {
    const rapidjson::Value* member = memberOf(object, key);
    if (member != nullptr && member->IsInt()) value = member->GetInt();
}

// An amount: a whole number of at least 0; a negative one is as good as missing.
void readAmount(const rapidjson::Value& object, const char* key, int& value) {
    const rapidjson::Value* member = memberOf(object, key);
    if (member != nullptr && member->IsInt() && member->GetInt() >= 0) value = member->GetInt();
}

void readBool(const rapidjson::Value& object, const char* key, bool& value) {
    const rapidjson::Value* member = memberOf(object, key);
    // To rapidjson the numbers 0 and 1 are not booleans, so they leave the value unchanged.
    if (member != nullptr && member->IsBool()) value = member->GetBool();
}

void readString(const rapidjson::Value& object, const char* key, std::string& value) {
    const rapidjson::Value* member = memberOf(object, key);
    // Passing the length keeps a text whole even if it contains a zero character.
    if (member != nullptr && member->IsString()) value.assign(member->GetString(), member->GetStringLength());
}

// The member under the player's locale, else under "en_us".
const rapidjson::Value* localizedMember(const rapidjson::Value& object) {
    const rapidjson::Value* member = memberOf(object, GameSettings::GetSelectedLocale().c_str());
    return member != nullptr ? member : memberOf(object, "en_us");
}

// A suspended account is not to be drawn back to the game: it gets no reminder, note or reward.
bool localPlayerSuspended() {
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    return local != nullptr && local->IsUserBanned();
}

// The common gate of ScheduleNotification and the lapsed-player reminder. It stops new hand-overs;
// what the phone already holds stays there until it is cancelled.
bool alertsOn() {
    return GameSettings::GetAlertsEnabled() && !localPlayerSuspended();
}

long long serverNow() {
    return YondelServer::GetNow();
}

// The phone keeps its own clock: a time planned in server time is handed over as the same distance
// from the phone's now.
long long deviceNow() {
    return YondelServer::GetDeviceTime();
}

// With the server's clock at 1000 and the phone's at 1300, a server time of 1600 lies 600 seconds
// ahead and becomes 1900 on the phone.
long long toDeviceTime(long long serverTime) {
    return serverTime - serverNow() + deviceNow();
}

// The inverse of toDeviceTime. ScheduleNotification expects server time, so a time worked out on
// the phone's clock passes through here first and the two shifts cancel out.
long long toServerTime(long long deviceTime) {
    return deviceTime - deviceNow() + serverNow();
}

// The phone's time of hour:minute on the day so many days from its today, in its own time zone, so
// that a change to or from summer time keeps the hour.
long long localTimeOnDay(long long day, int hour, int minute) {
    const std::time_t now = static_cast<std::time_t>(deviceNow());
    std::tm local{};
    localtime_r(&now, &local);
    // The day may run past the end of the month, and mktime carries it over: 30 January plus 3
    // gives day 33, which becomes 2 February.
    local.tm_mday += static_cast<int>(day);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = 0;
    // -1 makes mktime work out whether summer time applies on the target day. Keeping today's flag
    // would shift the hour by one across a change.
    local.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&local));
}

// Null when the configuration gave no such template, and the planners then plan nothing of that
// kind. The object belongs to the map and is destroyed when a later parse replaces it, so the
// pointer must not be kept.
LocalNotificationTemplate* templateOf(NotifyType type) {
    const auto found = state().templates.find(type);
    return found == state().templates.end() ? nullptr : found->second.get();
}

NotificationDatabase* database() {
    return state().database;
}

// Takes the first name that is not empty, in the order shown. A null or nameless user still yields
// a text that can be put into a message.
std::string nameOf(const UserData* user) {
    if (user == nullptr) return kNoName;
    if (!user->GetUserName().empty()) return user->GetUserName();
    if (!user->GetFacebookName().empty()) return user->GetFacebookName();
    if (!user->GetSinaName().empty()) return user->GetSinaName();
    return kNoName;
}

std::string localUserName() {
    const UserData* local = UserManager::GetInstance()->GetLocalUserData();
    return local != nullptr ? local->GetUserName() : "";
}

// Without a reward the info keeps the rewardMessage it had. Callers that reuse one info in a loop
// pass the same template each time, so nothing stale gets in.
void setRewardMessage(LocalNotificationInfo& info, const LocalNotificationTemplate& t) {
    if (t.hasReward) info.rewardMessage = t.rewardMessage.GetString();
}

// The games of the local list with their records, in list order; a game marked for deletion is on
// its way out, and one that ran out is shown "expired" and erased at a tap: neither gets a reminder.
std::vector<GameData*> listedGames() {
    std::vector<GameData*> games;
    for (const auto* entry : GameListManager::GetInstance()->GetActiveGames()) {
        if (entry->markedForDelete) continue;
        GameData* game = GameDataManager::GetInstance()->GetGameData(entry->id);
        if (game != nullptr && !game->IsExpired()) games.push_back(game);
    }
    return games;
}

// The games of the local list that ran out while waiting for the local player.
std::vector<GameData*> expiredTurns() {
    // Unlike listedGames this also takes entries marked for deletion, because nudges planned for
    // such a game have to go as well.
    std::vector<GameData*> games;
    for (const auto* entry : GameListManager::GetInstance()->GetActiveGames()) {
        GameData* game = GameDataManager::GetInstance()->GetGameData(entry->id);
        if (game != nullptr && game->IsExpired() && game->GetIsLocalPlayersTurn()) games.push_back(game);
    }
    return games;
}

bool isTurnWith(GameData* game, unsigned long long opponentId) {
    return game->GetIsLocalPlayersTurn() && game->GetOtherUser() != nullptr &&
           game->GetOtherUser()->UserID == opponentId;
}

// The local list's games against the opponent that wait for the local player have all run out.
bool onlyExpiredTurnsWith(unsigned long long opponentId) {
    const auto with = [opponentId](GameData* game) { return isTurnWith(game, opponentId); };
    // If no game against the opponent waits for the player, the first search finds nothing and the
    // answer is false. One expired game beside a running one also gives false. One expired game
    // alone gives true, and ScheduleAutoNudgeNotification then plans nothing.
    const std::vector<GameData*> expired = expiredTurns();
    const std::vector<GameData*> running = listedGames();
    return std::any_of(expired.begin(), expired.end(), with) &&
           std::none_of(running.begin(), running.end(), with);
}

// The game waits for the local player: not removed, not run out, moved in at least once, the local
// player's turn.
bool awaitsLocalPlayer(GameData* game) {
    return game != nullptr && !game->IsDeleted() && !game->IsExpired() && game->GetLastMoveTime() != 0 &&
           game->GetIsLocalPlayersTurn();
}

// True for the outcomes that leave open whether the server paid. Callback then asks again and,
// after the last try, has the balance read back; another failure leads to no new request.
bool unconfirmedOutcome(const YondelServerOp& op) {
    return op.result == 5 || op.result == 4 || (op.result == 3 && op.errorCode == YondelServer::ErrorServer);
}

}  // namespace

LocalNotificationManager::Links& LocalNotificationManager::GetLinks() {
    static Links links;
    return links;
}

LocalNotificationManager* LocalNotificationManager::Instance() {
    static LocalNotificationManager instance;
    return &instance;
}

// --- Start-up, configuration and application hooks ---

void LocalNotificationManager::Init() {
    if (state().database == nullptr) {
        // A second Init keeps the database that is already open; Reset clears the pointer, after
        // which Init opens a new one.
        state().database = new NotificationDatabase("notifications.db3");
        state().database->OpenSync();
    }
    state().settings.lapserMessage = kDefaultLapserMessage;
    // One registration whatever was registered before: a second Init replaces the first.
    EventManager* bus = EventManager::GetInstance();
    bus->UnRegisterForEvent(Instance(), &LocalNotificationManager::OnLogout);
    bus->RegisterForEvent(Instance(), &LocalNotificationManager::OnLogout);
}

void LocalNotificationManager::Reset() {
    // Released before the state is overwritten, since the pointer is lost together with the old
    // struct. Until the next Init database() gives null.
    if (state().database != nullptr) state().database->release();
    state() = ManagerState();
    Instance()->_pendingRewards.clear();
}

// Every reminder of the player who leaves goes, from the phone and from the store: they name his
// opponents and games, and a rewarded one would pay the next player. Replies still out are his too.
void LocalNotificationManager::OnLogout(LogoutEvent*) {
    forgetEverything();
    // With the mark at 0 the next player can get a new-player reminder of his own.
    state().newUserMark = 0;
}

void LocalNotificationManager::forgetEverything() {
    // Callback ignores a reply whose reward id is not in this map, so clearing it disowns the
    // requests still on their way.
    Instance()->_pendingRewards.clear();
    // The lapsed-player reminder has no row; it is cancelled with the rest.
    Notifications::RemoveNotification("lapser");
    if (database() == nullptr) return;
    NotificationStoreBatch batch;
    // The loaded rows are given back through UnloadNotificationsSync. Their names are read
    // throughout the loop, so the unload has to come last.
    std::vector<NotificationDatabaseRow*> rows;
    database()->LoadAllNotificationsSync(&rows);
    for (const NotificationDatabaseRow* row : rows) {
        UnscheduleNotification(row->notificationId.c_str());
        database()->DeleteNotificationSync(row->notificationId);
    }
    database()->UnloadNotificationsSync(&rows);
}

std::unique_ptr<LocalNotificationTemplate> LocalNotificationManager::CreateTemplateByJsonObject(
    const rapidjson::Value& object) {
    auto t = std::make_unique<LocalNotificationTemplate>();
    readInt(object, "platform", t->platform);
    const rapidjson::Value* reward = memberOf(object, "reward_id");
    // An id of 0 sets hasReward too, so its reward text is stored, but tryRewardingNotification
    // skips a row whose id is 0.
    if (reward != nullptr && reward->IsUint()) {
        t->rewardId = reward->GetUint();
        t->hasReward = true;
    }
    readUnsigned(object, "reward_expiration_time", t->rewardExpireTime);
    readInt(object, "cap", t->cap);
    if (const rapidjson::Value* times = memberOf(object, "times"); times != nullptr && times->IsArray()) {
        t->times.reserve(times->Size());
        for (const auto& time : times->GetArray()) {
            // An entry that is not a number keeps its place in the list, because planners use the
            // position as the last part of the reminder's name. Dropping it would move the later
            // times to other names. A reminder at such a time is turned away as out of range.
            t->times.push_back(time.IsUint() ? static_cast<int64_t>(time.GetUint())
                                             : LocalNotificationTemplate::kUnusableTime);
        }
    }
    if (const rapidjson::Value* message = memberOf(object, "message"))
        t->message.ReadLocalizedStrings(*message);
    readString(object, "reward_url", t->rewardUrl);
    if (const rapidjson::Value* message = memberOf(object, "reward_message")) {
        t->rewardMessage.ReadLocalizedStrings(*message);
    }
    return t;
}

// The sections are read independently of each other, and a missing one leaves what an earlier
// document gave. A null document, or one that is not an object, changes nothing.
void LocalNotificationManager::ParseNotificationJson(const rapidjson::Value* notifications) {
    if (notifications == nullptr || !notifications->IsObject()) return;
    parseValues(*notifications);
    if (const rapidjson::Value* templates = memberOf(*notifications, "notification_templates")) {
        parseTemplates(*templates);
    }
    if (const rapidjson::Value* notes = memberOf(*notifications, "daily_notifs")) parseDailyNotes(*notes);
    if (const rapidjson::Value* streak = memberOf(*notifications, "streak_challenge");
        streak && streak->IsObject()) {
        // The presence of the section is what switches this kind on. Nothing inside it is read;
        // texts and start times come from SCNotifications when the reminders are planned.
        auto t = std::make_unique<LocalNotificationTemplate>();
        t->notificationType = NOTIFY_STREAK_CHALLENGE;
        state().templates[NOTIFY_STREAK_CHALLENGE] = std::move(t);
    }
    if (const rapidjson::Value* urls = memberOf(*notifications, "faq_urls")) parseFaqUrls(*urls);
}

void LocalNotificationManager::parseValues(const rapidjson::Value& n) {
    NotificationSettings& s = state().settings;
    if (const rapidjson::Value* pack = memberOf(n, "starter_pack_data")) {
        readInt(*pack, "next_popup_time", s.starterPackNextPopupTime);
        readInt(*pack, "next_popup_turns", s.starterPackNextPopupTurns);
        readInt(*pack, "enabled", s.starterPackEnabled);
        readInt(*pack, "enabled_paid_build", s.starterPackEnabledPaid);
    }
    readUnsigned(n, "use_multi_bomb_feature", s.useMultiBombFeature);
    readUnsigned(n, "enable_frictionless_facebook_login", s.frictionlessLogin);
    readBool(n, "enable_seamless_udid_login", s.seamlessUdidLogin);
    readUnsigned(n, "adcolony_control_flag_new_1", s.adColonyFlag);
    if (const rapidjson::Value* ads = memberOf(n, "adcolony_control_data")) {
        readUnsigned(*ads, "adcolony_interstitial_enabled", s.adColonyInterEnabled);
        readUnsigned(*ads, "adcolony_interstitial_delay", s.adColonyInterDelay);
        readUnsigned(*ads, "adcolony_interstitial_turncount", s.adColonyInterTurns);
        readUnsigned(*ads, "adcolony_guess_delay", s.adColonyGuessDelay);
        readUnsigned(*ads, "adcolony_guess_cap", s.adColonyGuessCap);
        readBool(*ads, "adcolony_blitz_quiz_reward", s.adColonyBlitzReward);
    }
    if (const rapidjson::Value* unity = memberOf(n, "unity_ads_config")) {
        readBool(*unity, "unity_ads_enabled", s.unityAdsEnabled);
        readBool(*unity, "unity_ads_reward_locally", s.unityAdsRewardLocally);
        readAmount(*unity, "unity_ads_coin_reward", s.unityAdsCoinReward);
        readAmount(*unity, "unity_ads_bomb_reward", s.unityAdsBombReward);
    }
    readUnsigned(n, "game_center_control_flag", s.gameCenterFlag);
    // Comes after the read, so a QA build has game services off whatever the document says.
    if (GameSettings::GetIsQABuild()) s.gameCenterFlag = 0;
    if (const rapidjson::Value* prestitial = memberOf(n, "prestitial_ad_data")) {
        readUnsigned(*prestitial, "prestitial_cool_downtime", s.prestitialCoolDown);
        readUnsigned(*prestitial, "prestitial_cool_session", s.prestitialSessionCap);
    }
    readUnsigned(n, "game_expiration_time_before_notification", s.expirationLeadTime);
    readUnsigned(n, "game_expiration_time_before_aged", s.expirationAgedTime);
    unsigned random = 0;
    // 0 counts as missing here, so a document cannot set this time to 0. The same holds for the
    // value read next.
    readUnsigned(n, "game_expiration_random", random);
    if (random > 0) GameConstants::SetGameExpirationRandomSeconds(random);
    unsigned notRandom = 0;
    readUnsigned(n, "game_expiration_notrandom", notRandom);
    if (notRandom > 0) GameConstants::SetGameExpirationNotRandomSeconds(notRandom);
    // Here 0 has a meaning of its own, namely off, so the test is for presence rather than for a
    // value above 0.
    if (const rapidjson::Value* member = memberOf(n, "game_expiration_enabled"); member && member->IsUint()) {
        GameConstants::SetGameExpirationEnabled(member->GetUint() != 0);
    }
    if (const rapidjson::Value* member = memberOf(n, "streak_expiration_enabled");
        member && member->IsUint()) {
        GameConstants::SetStreakExpirationEnabled(member->GetUint() != 0);
    }
    if (const rapidjson::Value* member = memberOf(n, "game_expiration_min_date");
        member && member->IsUint()) {
        GameConstants::SetGameExpirationMinimumDate(member->GetUint());
    }
    readUnsigned(n, "new_user_time_before_notification", s.newUserDelay);
    readUnsigned(n, "lapser_time", s.lapserTime);
    readUnsigned(n, "lapser_max_user_login_time", s.lapserMaxLoginTime);
    const std::string os = GameSettings::GetOS();
    // On another system the key is null, the lookup below is skipped and the message stays as it
    // was.
    const char* lapserKey = os == GameSettings::OS_IOS       ? "lapser_ios_notify"
                            : os == GameSettings::OS_ANDROID ? "lapser_android_notify"
                                                             : nullptr;
    if (lapserKey != nullptr) {
        const rapidjson::Value* member = memberOf(n, lapserKey);
        if (member != nullptr && member->IsString()) {
            s.lapserMessage = Util::CutAtCharacter(
                std::string(member->GetString(), member->GetStringLength()), kLapserMessageLimit);
        }
    }
    readUnsigned(n, "daily_login_delay", s.dailyLoginDelay);
    readString(n, "faq_url", s.faqUrl);
    readUnsigned(n, "faq_enable_locale_2", s.faqEnableLocale);
    readBool(n, "turn_counter_enabled", s.trackTurns);
}

void LocalNotificationManager::parseTemplates(const rapidjson::Value& templates) {
    if (!templates.IsObject()) return;
    // Goes through the known kinds instead of the document's members. Unknown keys are therefore
    // ignored, and a kind the document leaves out keeps its earlier template.
    for (const auto& [key, type] : templateKinds()) {
        const rapidjson::Value* object = memberOf(templates, key.c_str());
        if (object == nullptr || !object->IsObject()) continue;
        std::unique_ptr<LocalNotificationTemplate> t = CreateTemplateByJsonObject(*object);
        t->notificationType = type;
        // The assignment destroys the template stored before, so a pointer from templateOf or
        // GetTemplate must not be used across a parse.
        state().templates[type] = std::move(t);
    }
}

// A present list replaces the one an earlier document gave, so a second read adds nothing twice.
void LocalNotificationManager::parseDailyNotes(const rapidjson::Value& notes) {
    if (!notes.IsArray()) return;
    // This template carries no times or texts. planDailyConfig writes the reward of the config at
    // hand into it before planning that config's notes.
    auto daily = std::make_unique<LocalNotificationTemplate>();
    daily->notificationType = NOTIFY_DAILY;
    state().templates[NOTIFY_DAILY] = std::move(daily);
    std::vector<DailyNotificationConfig> configs;
    for (const auto& element : notes.GetArray()) {
        const rapidjson::Value* enabled = memberOf(element, "enabled");
        // Disabled entries are left out altogether, so the index in a note's name counts the
        // enabled ones: if the first of three is disabled, the second gets index 0.
        if (enabled == nullptr || !enabled->IsBool() || !enabled->GetBool()) continue;
        DailyNotificationConfig config;
        readInt(element, "start", config.start);
        readInt(element, "end", config.end);
        readInt(element, "interval", config.interval);
        if (const rapidjson::Value* messages = memberOf(element, "messages")) {
            const rapidjson::Value* list = localizedMember(*messages);
            if (list != nullptr && list->IsArray()) {
                for (const auto& text : list->GetArray()) {
                    if (text.IsString())
                        config.messages.emplace_back(text.GetString(), text.GetStringLength());
                }
            }
        }
        readInt(element, "reward_id", config.rewardId);
        readUnsigned(element, "reward_expiration_time", config.rewardExpireTime);
        readString(element, "reward_url", config.rewardUrl);
        if (const rapidjson::Value* message = memberOf(element, "reward_message")) {
            const rapidjson::Value* text = localizedMember(*message);
            if (text != nullptr && text->IsString())
                config.rewardMessage.assign(text->GetString(), text->GetStringLength());
        }
        readBool(element, "enable_common_time", config.commonTimeEnabled);
        if (config.commonTimeEnabled) {
            readInt(element, "common_time_hours", config.commonTimeHour);
            readInt(element, "common_time_mins", config.commonTimeMinute);
        }
        configs.push_back(std::move(config));
    }
    // The new list is stored once it is complete. An empty array thus clears the daily notes,
    // whereas a value that is not an array returned at the top and kept them.
    state().dailyConfigs = std::move(configs);
}

void LocalNotificationManager::parseFaqUrls(const rapidjson::Value& urls) {
    if (!urls.IsObject()) return;
    // Gives each locale of the game its own entry. If the section has pages for "en_us" and one
    // other locale, a third locale is stored with the "en_us" page. If neither its own page nor
    // that one is present, the entry of an earlier document stays.
    for (const auto& [locale, language] : GameSettings::GetLocaleToLanguageNameMap()) {
        std::string url;
        readString(urls, locale.c_str(), url);
        if (url.empty()) readString(urls, "en_us", url);
        if (!url.empty()) state().settings.faqUrls[locale] = url;
    }
}

void LocalNotificationManager::OnPause() {
    // While the game is in the background the badge shows how many games this list holds; OnResume
    // sets it back to 0.
    const auto games = GameListManager::GetInstance()->GetYourTurnGames(false);
    Notifications::SetBadgeNumber(static_cast<int>(games.size()));
}

// --- Planning core ---

void LocalNotificationManager::ScheduleNotification(LocalNotificationInfo* info) {
    if (info == nullptr || info->notificationTemplate == nullptr) return;
    // Opened here as well, so a call from outside a planner gets a budget and a batch of its own.
    // Inside a planner it merely raises the depth.
    PlannerCall call;
    if (state().handOversLeft <= 0) return;
    const LocalNotificationTemplate& t = *info->notificationTemplate;
    // A negative time cast to unsigned would look like one in the far future. It becomes 0
    // instead, which the overload below refuses as past.
    const unsigned long long fireTime =
        info->fireTime > 0 ? static_cast<unsigned long long>(info->fireTime) : 0;
    if (!ScheduleNotification(info->id.c_str(), fireTime, info->message.c_str(), t.platform,
                              info->data.c_str())) {
        return;
    }
    // Counted after the phone took the item, so times refused as past, too far ahead or meant for
    // another platform use up none of the 256.
    --state().handOversLeft;
    if (database() != nullptr) database()->SaveNotificationSync(info);
}

// The fire time is server time; the phone gets it on its own clock. Only what the phone took counts as
// handed over: a row of a notification nobody sees would pay its reward unseen.
bool LocalNotificationManager::ScheduleNotification(const char* id, unsigned long long fireTime,
                                                    const char* message, int platform, const char* data) {
    if (!alertsOn()) return false;
    const long long now = serverNow();
    // The value has to fit the signed type used from here on, so it is tested before the cast; a
    // larger one could turn negative.
    if (fireTime > static_cast<unsigned long long>(LLONG_MAX - kFurthestLead)) return false;
    const long long time = static_cast<long long>(fireTime);
    // The time must lie at least one second and less than 2147483647 seconds ahead. With now at
    // 1000, a time of 1000 is refused and 1001 is accepted.
    if (time <= now || time - now >= kFurthestLead) return false;
    const std::string os = GameSettings::GetOS();
    // The template's platform must fit the system the game runs on. On a system other than these
    // two both flags are false, and the caller writes no row.
    const bool ios = os == GameSettings::OS_IOS && (platform == PLATFORM_ALL || platform == PLATFORM_IOS);
    const bool android =
        os == GameSettings::OS_ANDROID && (platform == PLATFORM_ALL || platform == PLATFORM_ANDROID);
    if (!ios && !android) return false;
    Notifications::NotificationItemInfo item;
    item.name = id != nullptr ? id : "";
    item.body = message != nullptr ? message : "";
    const long long onDevice = toDeviceTime(time);
    // With the phone's clock set far back the converted time can fall below 0, and the unsigned
    // field would turn that into a huge value.
    if (onDevice <= 0) return false;
    item.fireTime = static_cast<uint64_t>(onDevice);
    if (ios) item.data = data != nullptr ? data : "";
    if (android) item.title = item.subtitle = kProductName;
    if (!Notifications::CreateNotification(item)) return false;
    if (GameSettings::GetIsQABuild()) {
        std::printf("ScheduleNotification: ID:%s, DATE:%llu, MESSAGE:%s, DATA%s\n", item.name.c_str(),
                    fireTime, item.body.c_str(), data != nullptr ? data : "");
    }
    return true;
}

// Touches the phone alone. Callers delete the row themselves, after they have read the name from
// it.
void LocalNotificationManager::UnscheduleNotification(const char* id) {
    if (GameSettings::GetIsQABuild()) std::printf("UnscheduleNotification: %s\n", id != nullptr ? id : "");
    if (id == nullptr || id[0] == '\0') return;
    Notifications::RemoveNotification(id);
}

// The database matches the pattern, in which % stands for the rest of a name. RemoveNotification
// takes a single name, so the matching rows are loaded and cancelled one by one before they are
// deleted. The result tells whether a row matched.
bool LocalNotificationManager::unscheduleLike(const std::string& pattern) {
    if (database() == nullptr) return false;
    NotificationStoreBatch batch;
    std::vector<NotificationDatabaseRow*> rows;
    database()->LoadSomeNotificationsSync(&rows, pattern);
    const bool matched = !rows.empty();
    for (const NotificationDatabaseRow* row : rows) UnscheduleNotification(row->notificationId.c_str());
    database()->UnloadNotificationsSync(&rows);
    if (matched) database()->DeleteNotificationLikeSync(pattern);
    return matched;
}

// Expects an open database; ScheduleWeeklyChallengeNotification tests for one before it calls
// this.
bool LocalNotificationManager::hasRowsLike(const std::string& pattern) {
    std::vector<NotificationDatabaseRow*> rows;
    database()->LoadSomeNotificationsSync(&rows, pattern);
    const bool any = !rows.empty();
    database()->UnloadNotificationsSync(&rows);
    return any;
}

// For kinds that are cancelled as a whole. It loads the store and picks the rows by type, so it
// does not depend on how the names were built.
bool LocalNotificationManager::unscheduleByType(NotifyType type) {
    if (database() == nullptr) return false;
    NotificationStoreBatch batch;
    std::vector<NotificationDatabaseRow*> rows;
    database()->LoadAllNotificationsSync(&rows);
    const bool any = !rows.empty();
    for (const NotificationDatabaseRow* row : rows) {
        if (row->notificationType != type) continue;
        UnscheduleNotification(row->notificationId.c_str());
        database()->DeleteNotificationSync(row->notificationId);
    }
    database()->UnloadNotificationsSync(&rows);
    return any;
}

void LocalNotificationManager::OnResume() {
    Notifications::SetBadgeNumber(0);
    // Comes before the tests below, so due rows are dealt with even when the player is not logged
    // in or the main screen is not showing.
    ClearExpiredNotifications();
    const bool android = GameSettings::GetOS() == GameSettings::OS_ANDROID;
    const bool launchedByNotification =
        Notifications::GetLaunchNotificationType() != Notifications::SOURCE_NONE;
    // On Android a resume goes on to the refresh whatever started the game. Elsewhere it takes a
    // launch by a notification, once per run. The flag is set after the login and main-screen
    // test, so a launch that fails that test gets its refresh at a later resume.
    if (!android && (!launchedByNotification || state().launchRefreshDone)) return;
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    if (!GameSettings::GetIsLoggedIn() || board == nullptr || board->getState() != GameboardModel::STATE_MAIN)
        return;
    // The launch stays noted for the whole run: the queue is read for it once.
    if (!android) state().launchRefreshDone = true;
    CommandManager::GetInstance()->RefreshQueue(nullptr);
}

void LocalNotificationManager::ClearExpiredNotifications() {
    if (database() == nullptr) return;
    NotificationStoreBatch batch;
    std::vector<NotificationDatabaseRow*> rows;
    database()->LoadAllNotificationsSync(&rows);
    const unsigned long long player = GameSettings::GetMobileUserID();
    for (NotificationDatabaseRow* row : rows) {
        const long long now = serverNow();
        // The mark lives in memory, so after a restart it is restored from the stored row.
        // Otherwise ScheduleNewUserNotification would cancel the waiting reminder and plan it
        // again with a later time.
        if (row->notificationType == NOTIFY_NEW_USER && row->timeToFire > now) {
            state().newUserMark = row->timeToFire;
        } else if (player != 0 && row->playerId == player) {
            tryRewardingNotification(row);
        }
        // Runs after the reward attempt, which keeps its own copy of the row. Deleting the row
        // also stops the next pass from asking for the same reward again.
        if (now >= row->timeToFire) {
            UnscheduleNotification(row->notificationId.c_str());
            database()->DeleteNotificationSync(row->notificationId);
        }
    }
    database()->UnloadNotificationsSync(&rows);
}

void LocalNotificationManager::tryRewardingNotification(NotificationDatabaseRow* row) {
    if (row == nullptr || row->rewardId <= 0 || localPlayerSuspended()) return;
    const long long sinceFired = serverNow() - row->timeToFire;
    // Both ends are excluded. With an expiry time of 3600 the reward is asked for from 1 to 3599
    // seconds after the fire time, but not at 0 or at 3600.
    if (sinceFired <= 0 || sinceFired >= row->rewardExpireTime) return;
    // Rows with the same reward id share one entry. The later row's text replaces the earlier
    // one's, and awaiting counts the replies still due.
    PendingReward& pending = Instance()->_pendingRewards[static_cast<int>(row->rewardId)];
    // A copy, because the caller unloads its rows at the end of the pass and the reply may come
    // later.
    pending.row = std::make_unique<NotificationDatabaseRow>(*row);
    pending.awaiting += 1;
    rewardNotification(static_cast<int>(row->rewardId), pending.row->rewardMessageTail, 0);
}

void LocalNotificationManager::rewardNotification(int rewardId, std::string message, long long) {
    // Kept until the server answers it, so that a reward whose reply is lost is paid once all the same.
    EconomyOutbox::GetInstance()->Post(new RequestRewardOp(static_cast<YondelServer::RewardType>(rewardId), 0,
                                                           "ln-reward", std::move(message), Instance(),
                                                           nullptr, 0));
}

// Settles a reward request. Success ends the entry at once, an open outcome is asked again up to
// twice, and another failure ends it when no further reply is due. A single request whose replies
// stay open goes like this: first request, open reply, retry 1, open reply, retry 2, open reply;
// then awaiting is 0, the balance is refreshed and the entry is dropped, after three requests in
// total.
void LocalNotificationManager::Callback(YondelServerOp* op, const void*) {
    if (op == nullptr || op->operation != OP_REQUEST_REWARD) return;
    const int rewardId = static_cast<int>(static_cast<RequestRewardOp*>(op)->rewardId);
    const auto found = _pendingRewards.find(rewardId);
    // A reply nobody waits for any more (the player logged out) changes nothing.
    if (found == _pendingRewards.end()) return;
    found->second.awaiting -= 1;
    if (op->result == 1) {
        const rapidjson::Value* coins = memberOf(op->reply, "gc_mqhr_hard");
        CurrencyManager::GetInstance()->setCoinCount(coins != nullptr && coins->IsInt() ? coins->GetInt()
                                                                                        : 0);
        const int balance = CurrencyManager::GetInstance()->getCoinCount();
        XTracker::GetTracker()->logEconomy(0, "product_id", balance, "reward", "notif", "free_credit");
        // This erases the entry, so found must not be used afterwards. Later replies for the same
        // id find no entry and are ignored.
        OnRequestRewardResponse(rewardId, true);
        return;
    }
    PendingReward& pending = found->second;
    if (unconfirmedOutcome(*op)) {
        pending.unconfirmed = true;
        if (pending.retries < kRewardRetries) {
            pending.retries += 1;
            // Raised before the new request is posted, so a reply to it finds itself counted.
            pending.awaiting += 1;
            rewardNotification(rewardId, pending.row->rewardMessageTail, 0);
            return;
        }
    }
    // Another request for the same reward is still out and may succeed, so the entry has to wait
    // for that reply.
    if (pending.awaiting > 0) return;
    // The server may have paid without a reply saying so: the balance is read back.
    if (pending.unconfirmed) CurrencyManager::GetInstance()->RefreshBalance();
    OnRequestRewardResponse(rewardId, false);
}

// Ends the entry of a reward. On success the popup, if one is linked, shows the text of the stored
// row, which is why the erase comes last. A failure is dropped without a message to the player.
void LocalNotificationManager::OnRequestRewardResponse(int rewardId, bool success) {
    auto& pending = Instance()->_pendingRewards;
    const auto found = pending.find(rewardId);
    if (found == pending.end()) return;
    if (success) {
        const std::string title = LocalizationManager::GetInstance()->GetLanguageString("reward_menu.title");
        if (GetLinks().showRewardPopup)
            GetLinks().showRewardPopup(title, found->second.row->rewardMessageTail);
        XTracker::GetTracker()->LogCount("yon_qst", "reward_announce", std::to_string(rewardId).c_str());
    }
    pending.erase(found);
}

// Also drops the rewards still waiting for a reply, so a late reply no longer changes anything.
void LocalNotificationManager::DisableNotifications() {
    forgetEverything();
}

// --- Turn and game reminders ---

void LocalNotificationManager::ScheduleAutoNudgeNotification(unsigned long long opponentId) {
    LocalNotificationTemplate* t = templateOf(NOTIFY_AUTO_NUDGE);
    if (t == nullptr || t->times.empty() || database() == nullptr) return;
    if (UserManager::GetInstance()->GetUserData(opponentId) == nullptr) return;
    if (onlyExpiredTurnsWith(opponentId)) return;
    // The count is taken once per opponent, not between the times. With a cap of 5 and three times
    // in the template, the first opponent brings the count to 3, the second to 6, and a third gets
    // no nudges.
    if (database()->GetNotifyTypeCountSync(NOTIFY_AUTO_NUDGE) >= t->cap) return;
    PlannerCall call;
    scheduleNudges(opponentId, *t);
}

void LocalNotificationManager::scheduleNudges(unsigned long long opponentId, LocalNotificationTemplate& t) {
    const long long now = serverNow();
    LocalNotificationInfo info;
    info.setNotificationTemplate(&t);
    info.data = "auto_nudge";
    // The text with its placeholder is kept apart because the loop overwrites info.message. All
    // nudges of one call use this one picked text.
    const std::string text = info.message;
    const std::string name = nameOf(UserManager::GetInstance()->GetUserData(opponentId));
    const std::string prefix = "an" + std::to_string(opponentId) + "_";
    for (size_t i = 0; i < t.times.size(); ++i) {
        info.id = prefix + std::to_string(i);
        // Adds 0 to 5900 seconds in steps of 100, so that nudges do not fire at the same moment. A
        // draw of 37 adds 3700, and a template time of 86400 then fires 90100 seconds from now.
        info.fireTime =
            now + static_cast<long long>(cocos2d::RandomHelper::getEngine()() % 60) * 100 + t.times[i];
        info.message = Util::StringReplace(text, "[user_name]", name);
        setRewardMessage(info, t);
        ScheduleNotification(&info);
    }
}

// Goes through the opponents in list order until the cap is reached. With reschedule an opponent's
// old nudges are removed just before the new ones are planned, so they no longer count towards the
// cap.
void LocalNotificationManager::ScheduleAutoNudgeNotification(bool reschedule) {
    const LocalNotificationTemplate* t = templateOf(NOTIFY_AUTO_NUDGE);
    if (t == nullptr || t->times.empty() || database() == nullptr) return;
    PlannerCall call;
    // Nudges planned while a game still ran go with it; an opponent with another game waiting is
    // planned again below.
    if (reschedule) {
        for (GameData* game : expiredTurns()) {
            if (game->GetOtherUser() != nullptr)
                UnscheduleAutoNudgeNotification(game->GetOtherUser()->UserID);
        }
    }
    for (GameData* game : listedGames()) {
        if (!game->GetIsLocalPlayersTurn()) continue;
        if (game->GetNonLocalPlayer() == nullptr) continue;
        // The game's own slot names the opponent: a record read from a reply may lack its id.
        const unsigned long long opponent = game->GetOtherUser()->UserID;
        if (reschedule) UnscheduleAutoNudgeNotification(opponent);
        ScheduleAutoNudgeNotification(opponent);
        if (database()->GetNotifyTypeCountSync(NOTIFY_AUTO_NUDGE) >= t->cap) return;
    }
}

// The pattern repeats the prefix that scheduleNudges puts into the names, so the two have to
// change together.
bool LocalNotificationManager::UnscheduleAutoNudgeNotification(unsigned long long opponentId) {
    return unscheduleLike("an" + std::to_string(opponentId) + "_%");
}

void LocalNotificationManager::ScheduleGameExpireNotification(GameData* game) {
    LocalNotificationTemplate* t = templateOf(NOTIFY_GAME_EXPIRATION);
    if (game == nullptr || !GameConstants::IsGameExpirationEnabled() || t == nullptr) return;
    // A game that no longer waits for the local player keeps no reminder.
    if (!awaitsLocalPlayer(game) || game->GetOtherUser() == nullptr) {
        UnscheduleGameExpireNotification(game->GetGameKey().c_str());
        return;
    }
    const long long lead = state().settings.expirationLeadTime;
    // Inside the lead time the moment for the reminder has passed, and one planned earlier is left
    // as it is. With the default lead of 86400 a game with 90000 seconds left gets its reminder in
    // 3600 seconds.
    if (game->GetSecondsBeforeExpiration() <= lead) return;
    // Removed first because ScheduleNotification may refuse the new one, and the old reminder
    // would then stay with its old time.
    UnscheduleGameExpireNotification(game->GetGameKey().c_str());
    char duration[256] = {};
    StringFormatter::AgeToString(0, lead, duration, sizeof(duration));
    PlannerCall call;
    LocalNotificationInfo info;
    info.setNotificationTemplate(t);
    const UserData* opponent = game->GetNonLocalPlayer();
    if (opponent != nullptr && nameOf(opponent) != kNoName) {
        info.message = Util::StringReplace(info.message, "[friend_name]", nameOf(opponent));
    }
    info.message = Util::StringReplace(info.message, "[time_expire]", duration);
    // UnscheduleGameExpireNotification builds the same name from the game's key, so the ending
    // must be the same in both.
    info.id = game->GetGameKey() + "_one.day.expire";
    info.fireTime = static_cast<long long>(game->GetExpirationDate()) - lead;
    info.data = "game_expiration";
    setRewardMessage(info, *t);
    ScheduleNotification(&info);
}

bool LocalNotificationManager::UnscheduleGameExpireNotification(const char* gameKey) {
    if (gameKey == nullptr) return false;
    return unscheduleLike(std::string(gameKey) + "_one.day.expire");
}

// Picks a single game, the one with the longest streak among those waiting for the local player.
// The template's cap serves here as a threshold and not as a count: with a cap of 3, streaks of 3
// and 5 give a reminder for the 5, while 2 and 3 give none. The comparison is strict, so on a tie
// the first game in list order wins.
void LocalNotificationManager::ScheduleStreakEndNotification() {
    const LocalNotificationTemplate* t = templateOf(NOTIFY_STREAK_EXPIRATION);
    if (!GameConstants::IsStreakExpirationEnabled() || t == nullptr) return;
    bool seen = false;
    uint32_t best = 0;
    GameData* chosen = nullptr;
    for (GameData* game : listedGames()) {
        if (!awaitsLocalPlayer(game)) continue;
        // An opponent whose record has not arrived yet: the choice waits for it.
        if (game->GetNonLocalPlayer() == nullptr) return;
        seen = true;
        if (game->GetCurrentStreak() > best) {
            best = game->GetCurrentStreak();
            chosen = game;
        }
    }
    if (seen && chosen != nullptr && static_cast<long long>(best) > t->cap) {
        ScheduleStreakEndNotificationWithGameState(chosen);
    }
}

// awaitsLocalPlayer comes first and also turns away a null game. The times count from now, so
// calling this again for the same game moves its reminders further back.
void LocalNotificationManager::ScheduleStreakEndNotificationWithGameState(GameData* game) {
    LocalNotificationTemplate* t = templateOf(NOTIFY_STREAK_EXPIRATION);
    if (!awaitsLocalPlayer(game) || !GameConstants::IsStreakExpirationEnabled() || t == nullptr) return;
    if (game->GetCurrentStreak() == 0 || t->times.empty()) return;
    UnscheduleStreakEndNotification(game->GetGameKey().c_str());
    PlannerCall call;
    const long long now = serverNow();
    LocalNotificationInfo info;
    info.setNotificationTemplate(t);
    info.data = "streak_end";
    // Name and streak are the same for the whole series, so they are filled in once, before the
    // loop.
    const std::string text = Util::StringReplace(
        Util::StringReplace(info.message, "[user_name]", nameOf(game->GetNonLocalPlayer())), "[xxx]",
        std::to_string(game->GetCurrentStreak()));
    for (size_t i = 0; i < t->times.size(); ++i) {
        // The position in the template's list ends the name. UnscheduleStreakEndNotification
        // matches on the part before it.
        info.id = "arni" + game->GetGameKey() + "_" + std::to_string(i);
        info.message = text;
        info.fireTime = now + t->times[i];
        setRewardMessage(info, *t);
        ScheduleNotification(&info);
    }
}

bool LocalNotificationManager::UnscheduleStreakEndNotification(const char* gameKey) {
    if (gameKey == nullptr) return false;
    return unscheduleLike("arni" + std::string(gameKey) + "_%");
}

// --- Timed-mode and streak-challenge reminders ---

// The challenge's times fall between its start and its end; those already past are skipped. Its
// reminders are planned once: rows of the challenge left in the store keep it from being planned again.
void LocalNotificationManager::ScheduleWeeklyChallengeNotification(int challengeId) {
    LocalNotificationTemplate* t = templateOf(NOTIFY_WEEKLY_CHALLENGE);
    if (t == nullptr || t->times.empty() || database() == nullptr) return;
    const std::string prefix = "wc" + std::to_string(challengeId) + "_";
    if (hasRowsLike(prefix + "%")) return;
    const BlitzquizConstants* challenge = BlitzquizManager::GetInstance()->GetCurrentChallenge();
    if (challenge == nullptr) return;
    if (database()->GetNotifyTypeCountSync(NOTIFY_WEEKLY_CHALLENGE) >= t->cap) return;
    PlannerCall call;
    const long long now = serverNow();
    LocalNotificationInfo info;
    info.setNotificationTemplate(t);
    info.data = "weekly_challenge";
    const std::string text = Util::StringReplace(info.message, "[user_name]", localUserName());
    for (size_t i = 0; i < t->times.size(); ++i) {
        // The times count from the challenge's start. With start 1000, end 2000 and now 1200, the
        // times 100, 500 and 1500 give 1100, 1500 and 2500, of which just 1500 is planned. It
        // keeps index 1 in its name although it is the first one used.
        const long long fireTime = static_cast<long long>(challenge->startTime) + t->times[i];
        if (fireTime < now || fireTime > static_cast<long long>(challenge->endTime)) continue;
        info.id = prefix + std::to_string(i);
        info.fireTime = fireTime;
        info.message = text;
        setRewardMessage(info, *t);
        ScheduleNotification(&info);
    }
}

void LocalNotificationManager::ScheduleWeeklyChallengeNotification(bool reschedule) {
    BlitzquizManager* timed = BlitzquizManager::GetInstance();
    if (!timed->IsChallengeAvailable() || timed->IsCurrentChallengeCompleted()) return;
    const int challengeId = timed->GetCurrentChallengeId();
    // Without this removal the overload called next would find the rows of the challenge and plan
    // nothing.
    if (reschedule) UnscheduleWeeklyChallengeNotification(challengeId);
    ScheduleWeeklyChallengeNotification(challengeId);
}

bool LocalNotificationManager::UnscheduleWeeklyChallengeNotification(int challengeId) {
    return unscheduleLike("wc" + std::to_string(challengeId) + "_%");
}

void LocalNotificationManager::ScheduleWeeklyChallengeHintNotification(int challengeId, int drawing) {
    LocalNotificationTemplate* t = templateOf(NOTIFY_WEEKLY_CHALLENGE_HINT);
    if (t == nullptr || t->times.empty() || database() == nullptr) return;
    // The pattern it uses has no drawing number, so hints planned for other drawings of this
    // challenge go as well. This happens before the cap is tested, and the removed rows no longer
    // count.
    UnscheduleWeeklyChallengeHintNotification(challengeId);
    BlitzquizManager* timed = BlitzquizManager::GetInstance();
    const BlitzquizConstants* challenge = timed->GetCurrentChallenge();
    if (challenge == nullptr) return;
    if (database()->GetNotifyTypeCountSync(NOTIFY_WEEKLY_CHALLENGE_HINT) >= t->cap) return;
    PlannerCall call;
    const long long now = serverNow();
    LocalNotificationInfo info;
    info.setNotificationTemplate(t);
    info.data = "weekly_challenge_hint";
    const std::string text = Util::StringReplace(info.message, "[word_hint]", timed->GenerateHint());
    const std::string prefix = "wch" + std::to_string(challengeId) + "_" + std::to_string(drawing) + "_";
    for (size_t i = 0; i < t->times.size(); ++i) {
        // Counted from now and not from the challenge's start, so the end is the one limit tested
        // here. ScheduleNotification refuses a time that is not ahead.
        const long long fireTime = now + t->times[i];
        if (fireTime > static_cast<long long>(challenge->endTime)) continue;
        info.id = prefix + std::to_string(i);
        info.fireTime = fireTime;
        info.message = text;
        setRewardMessage(info, *t);
        ScheduleNotification(&info);
    }
}

bool LocalNotificationManager::UnscheduleWeeklyChallengeHintNotification(int challengeId) {
    return unscheduleLike("wch" + std::to_string(challengeId) + "_%");
}

// The event's two reminders carry the timed mode's data text, as the notification opens the same hub.
// Planning one again replaces the row of its name.
void LocalNotificationManager::scheduleEventReminder(NotifyType type, const char* name, long long delay) {
    LocalNotificationTemplate* t = templateOf(type);
    if (t == nullptr || database() == nullptr) return;
    PlannerCall call;
    LocalNotificationInfo info;
    info.setNotificationTemplate(t);
    info.data = "weekly_challenge";
    info.id = name;
    info.fireTime = serverNow() + delay;
    info.message =
        Util::StringReplace(info.message, "[event_name]", KDEventsManager::_KDEventsRunningEvent.name);
    ScheduleNotification(&info);
}

void LocalNotificationManager::ScheduleKDEventNotStartedNotification() {
    // Fires one day after this call.
    scheduleEventReminder(NOTIFY_EVENT_NOT_STARTED, kEventNotStartedName, kSecondsPerDay);
}

// Answers true whether or not a row was there; the result of unscheduleLike is not used.
bool LocalNotificationManager::UnscheduleKDEventNotStartedNotification() {
    unscheduleLike(kEventNotStartedName);
    return true;
}

void LocalNotificationManager::ScheduleKDEventNotCompletedNotification() {
    // Fires three days, or 259200 seconds, after this call.
    scheduleEventReminder(NOTIFY_EVENT_NOT_COMPLETED, kEventNotCompletedName, 3 * kSecondsPerDay);
}

bool LocalNotificationManager::UnscheduleKDEventNotCompletedNotification() {
    unscheduleLike(kEventNotCompletedName);
    return true;
}

// One reminder per start time of the milestone's set that falls within the milestone, each with its own
// message; "[DAYS]" becomes the whole days then left.
void LocalNotificationManager::ScheduleStreakChallengeNotification(int id, int startTime, int duration) {
    LocalNotificationTemplate* t = templateOf(NOTIFY_STREAK_CHALLENGE);
    if (t == nullptr || !ExperimentManager::getInstance()->IsExperimentsLoaded()) return;
    if (UserManager::GetInstance()->GetLocalUserData() == nullptr) return;
    const SCNotificationConfig config = SCNotifications::GetNotificationConfigs();
    PlannerCall call;
    t->hasReward = false;
    LocalNotificationInfo info;
    // Assigned directly and not through setNotificationTemplate, because this template was created
    // without texts. Message i of the config belongs to start time i, and the loop stops at the
    // shorter of the two lists.
    info.notificationTemplate = t;
    info.data = "streak_challenge";
    const bool longMilestone = duration > kSecondsPerWeek;
    const size_t times = longMilestone ? config.startTimesSet2.size() : config.startTimesSet1.size();
    const long long end = static_cast<long long>(startTime) + duration;
    for (size_t i = 0; i < times && i < config.messages.size(); ++i) {
        const long long offset = longMilestone ? static_cast<long long>(config.startTimesSet2[i])
                                               : static_cast<long long>(config.startTimesSet1[i]);
        const long long fireTime = static_cast<long long>(startTime) + offset;
        // Ending the loop here relies on start times in ascending order; a smaller offset after a
        // larger one would not be reached.
        if (fireTime > end) return;
        info.id = "sc_tc_" + std::to_string(id) + "_" + std::to_string(i);
        // Division of whole numbers rounds down: a milestone of 604800 seconds and an offset of
        // 200000 leave 404800 seconds, which shows as 4 days.
        info.message =
            Util::StringReplace(config.messages[i], "[DAYS]", std::to_string((end - fireTime) / 86400));
        info.messageIndex = static_cast<int>(i);
        info.fireTime = fireTime;
        ScheduleNotification(&info);
    }
}

// The id is not used; reminders of this type go for whichever milestone they were planned.
bool LocalNotificationManager::UnScheduleStreakChallengeNotification(int) {
    return unscheduleByType(NOTIFY_STREAK_CHALLENGE);
}

// --- Daily notes and retention reminders ---

void LocalNotificationManager::ScheduleDailyNotification() {
    LocalNotificationTemplate* daily = templateOf(NOTIFY_DAILY);
    ExperimentManager* experiments = ExperimentManager::getInstance();
    if (daily == nullptr || !experiments->IsExperimentsLoaded()) return;
    const UserData* local = UserManager::GetInstance()->GetLocalUserData();
    if (local == nullptr) return;
    // The notes name the player: a record still on its way (read on its own after a login whose bundle
    // did not inflate) has no name yet, and the notes are planned when it comes (UserManager).
    if (local->GetUserName().empty() && local->GetRevision() == 0) return;
    // Names are built from a config's index and a day, so a changed configuration would leave
    // notes under names no longer in use. The old set goes before the new one is planned.
    UnscheduleDailyNotification();
    PlannerCall call;
    const std::vector<DailyNotificationConfig> configs = state().dailyConfigs;
    LocalNotificationInfo info;
    info.setNotificationTemplate(daily);
    info.data = "daily_notif";
    // A value above 0 lets configs that allow it use their common time.
    const int variant = experiments->getExperimentValue(ExperimentManager::COMMON_TIME_DAILY_LN);
    for (size_t k = 0; k < configs.size(); ++k)
        planDailyConfig(configs[k], static_cast<int>(k), variant, *daily, info);
}

void LocalNotificationManager::planDailyConfig(const DailyNotificationConfig& config, int index, int variant,
                                               LocalNotificationTemplate& daily,
                                               LocalNotificationInfo& info) {
    // The player's name goes into this planning's copy; the configuration keeps its placeholder.
    std::vector<std::string> messages;
    for (const std::string& message : config.messages) {
        messages.push_back(Util::StringReplace(message, "[user_name]", localUserName()));
    }
    const bool rewarded = config.rewardId > 0;
    // One daily template serves the configs in turn, so the reward fields are written in both
    // cases. Left alone, an unrewarded config would carry the reward of the one before it.
    daily.hasReward = rewarded;
    daily.rewardId = rewarded ? static_cast<uint32_t>(config.rewardId) : 0;
    daily.rewardUrl = rewarded ? config.rewardUrl : "";
    daily.rewardExpireTime = rewarded ? config.rewardExpireTime : 0;
    info.rewardMessage = rewarded ? config.rewardMessage : "";
    const bool common = variant > 0 && config.commonTimeEnabled;
    const long long now = serverNow();
    // The four forms share the beginning "daily_", which UnscheduleDailyNotification relies on. A
    // rewarded note at the common time, for config 0 and day 3, is named daily_ct_rw_0_3.
    const char* format = common ? (rewarded ? "daily_ct_rw_%d_%d" : "daily_ct_%d_%d")
                                : (rewarded ? "daily_rw_%d_%d" : "daily_%d_%d");
    // The random pick in the loop takes a remainder by the number of messages, so an empty list
    // must not get there.
    if (messages.empty()) return;
    // A step of 0 or less would never reach the end: only the start day is planned then.
    const long long step =
        config.interval > 0 ? config.interval : static_cast<long long>(config.end) - config.start + 1;
    int planned = 0;
    // With start 1, end 7 and interval 2 the days are 1, 3, 5 and 7. With interval 0 the step is 7
    // - 1 + 1 = 7, so day 1 is planned and the next value, 8, ends the loop. If end lies before
    // start, nothing is planned.
    for (long long day = config.start; day <= config.end && planned < kDailyNotesPerConfig;
         day += step, ++planned) {
        char name[32] = {};
        std::snprintf(name, sizeof(name), format, index, static_cast<int>(day));
        info.id = name;
        // At the common time a note fires at a fixed hour of the phone's day; otherwise it fires
        // whole days from now. In the second form day 0 equals now, which ScheduleNotification
        // refuses.
        info.fireTime = common ? toServerTime(localTimeOnDay(day, config.commonTimeHour,
                                                             config.commonTimeMinute))
                               : now + day * kSecondsPerDay;
        // The text is drawn anew for each day, so consecutive days may show the same one.
        info.messageIndex = static_cast<int>(cocos2d::RandomHelper::getEngine()() % messages.size());
        info.message = messages[static_cast<size_t>(info.messageIndex)];
        ScheduleNotification(&info);
    }
}

bool LocalNotificationManager::UnscheduleDailyNotification() {
    return unscheduleLike("daily_%");
}

void LocalNotificationManager::ScheduleNewUserNotification() {
    LocalNotificationTemplate* t = templateOf(NOTIFY_NEW_USER);
    // The mark keeps the reminder from being planned twice. It is set whether or not the phone
    // takes the reminder, and a logout, Reset or ForceScheduleNewUserNotification puts it back to
    // 0.
    if (t == nullptr || state().newUserMark != 0) return;
    UnscheduleNewUserNotification();
    PlannerCall call;
    state().newUserMark = serverNow() + state().settings.newUserDelay;
    LocalNotificationInfo info;
    info.setNotificationTemplate(t);
    info.id = "new.user.reward";
    info.fireTime = state().newUserMark;
    info.data = "new_user";
    ScheduleNotification(&info);
}

// Clearing the mark is what lets the planner run again, and that in turn cancels the earlier
// reminder before it plans a new one.
void LocalNotificationManager::ForceScheduleNewUserNotification() {
    if (!GameSettings::IsFirstInstall()) return;
    state().newUserMark = 0;
    ScheduleNewUserNotification();
}

bool LocalNotificationManager::UnscheduleNewUserNotification() {
    return unscheduleByType(NOTIFY_NEW_USER);
}

// Goes to Notifications directly, so it writes no row and uses nothing of the hand-over budget.
// The tests for alerts and for the fire time, which ScheduleNotification does for the other
// reminders, are repeated here for that reason.
void LocalNotificationManager::ScheduleLapserNotification() {
    const UserData* local = UserManager::GetInstance()->GetLocalUserData();
    if (local == nullptr) return;
    Notifications::RemoveNotification("lapser");
    // The player's switch holds for this reminder too: with alerts off it is only cancelled.
    if (!alertsOn()) return;
    const long long now = serverNow();
    // A player without a recorded login counts from now. If the last login lies further back than
    // the lapser time, the result is in the past and the method returns with the old reminder
    // cancelled and no new one planned.
    const long long base = local->GetLastLoginTime() > 0 ? local->GetLastLoginTime() : now;
    const long long fireTime = base + state().settings.lapserTime;
    if (fireTime <= now || fireTime - now >= kFurthestLead) return;
    Notifications::NotificationItemInfo item;
    item.name = "lapser";
    item.body = state().settings.lapserMessage;
    item.fireTime = static_cast<uint64_t>(toDeviceTime(fireTime));
    item.title = item.subtitle = kProductName;
    Notifications::CreateNotification(item);
}

void LocalNotificationManager::ScheduleTurnOffAdsNotification(int endTime) {
    LocalNotificationTemplate* t = templateOf(NOTIFY_TURN_OFF_ADS);
    if (t == nullptr || t->times.empty()) return;
    UnscheduleTurnOffAdsNotification();
    PlannerCall call;
    LocalNotificationInfo info;
    info.data = "turn_off_ads_notif";
    for (size_t i = 0; i < t->times.size(); ++i) {
        // Called inside the loop because the previous pass replaced the placeholder in
        // info.message. It also picks a text anew for each time.
        info.setNotificationTemplate(t);
        info.id = "noads_" + std::to_string(i);
        // Here the times count back from the end: 259200 fires three days before it and puts "3"
        // into the text.
        info.fireTime = static_cast<long long>(endTime) - t->times[i];
        info.message = Util::StringReplace(info.message, "[num_days]", std::to_string(t->times[i] / 86400));
        setRewardMessage(info, *t);
        ScheduleNotification(&info);
    }
}

bool LocalNotificationManager::UnscheduleTurnOffAdsNotification() {
    return unscheduleByType(NOTIFY_TURN_OFF_ADS);
}

// --- Configuration getters ---

unsigned LocalNotificationManager::GetAgeColorChangeTime() {
    return state().settings.expirationAgedTime;
}
unsigned LocalNotificationManager::GetLapserTime() {
    return state().settings.lapserTime;
}
unsigned LocalNotificationManager::GetLapserMaxUserLoginTime() {
    return state().settings.lapserMaxLoginTime;
}
unsigned LocalNotificationManager::GetDailyLoginDelay() {
    return state().settings.dailyLoginDelay;
}
bool LocalNotificationManager::isAdColonyEnabled() {
    return state().settings.adColonyFlag != 0;
}
bool LocalNotificationManager::isAdColonyInterEnabled() {
    return state().settings.adColonyInterEnabled != 0;
}
unsigned LocalNotificationManager::getAdColonyInterDelay() {
    return state().settings.adColonyInterDelay;
}
unsigned LocalNotificationManager::getAdColonyInterTurns() {
    return state().settings.adColonyInterTurns;
}
unsigned LocalNotificationManager::getAdColonyGuessDelay() {
    return state().settings.adColonyGuessDelay;
}
unsigned LocalNotificationManager::getAdColonyGuessCap() {
    return state().settings.adColonyGuessCap;
}
bool LocalNotificationManager::IsAdColonyBlitzquizRewardEnabled() {
    return state().settings.adColonyBlitzReward;
}
bool LocalNotificationManager::isUnityAdsEnabled() {
    return state().settings.unityAdsEnabled;
}
bool LocalNotificationManager::isUnityAdsRewardLocally() {
    return state().settings.unityAdsRewardLocally;
}
int LocalNotificationManager::GetUnityAdsCoinRewardAmount() {
    return state().settings.unityAdsCoinReward;
}
int LocalNotificationManager::GetUnityAdsBombRewardAmount() {
    return state().settings.unityAdsBombReward;
}
unsigned LocalNotificationManager::getGameCenterEnabled() {
    return state().settings.gameCenterFlag;
}
// On for a value other than 0, whereas getGameCenterEnabled returns the raw number.
bool LocalNotificationManager::IsGameServicesEnabled() {
    return state().settings.gameCenterFlag != 0;
}
unsigned LocalNotificationManager::PrestitialCapTime() {
    return state().settings.prestitialCoolDown;
}
unsigned LocalNotificationManager::PrestitialSessionCap() {
    return state().settings.prestitialSessionCap;
}
std::string LocalNotificationManager::GetFaqURL() {
    return state().settings.faqUrl;
}
unsigned LocalNotificationManager::GetFaqEnableLocal() {
    return state().settings.faqEnableLocale;
}
bool LocalNotificationManager::IsStarterPackEnabled() {
    return state().settings.starterPackEnabled > 0;
}
bool LocalNotificationManager::IsStarterPackEnabled_PaidSKU() {
    return state().settings.starterPackEnabledPaid > 0;
}
int LocalNotificationManager::StarterPackGetNextPopupTime() {
    return state().settings.starterPackNextPopupTime;
}
int LocalNotificationManager::StarterPackGetNextPopupTurns() {
    return state().settings.starterPackNextPopupTurns;
}
// The value must be exactly 1; 2, for example, leaves the feature off, unlike the ad and
// game-service flags, which take a non-zero value as on. The Facebook login switch below follows
// the same rule as this one.
bool LocalNotificationManager::UseMultiBombsFeature() {
    return state().settings.useMultiBombFeature == 1;
}
bool LocalNotificationManager::FrictionlessFBLoginEnabled() {
    return state().settings.frictionlessLogin == 1;
}
bool LocalNotificationManager::IsSeamlessUDIDLoginEnabled() {
    return state().settings.seamlessUdidLogin;
}
bool LocalNotificationManager::ShouldTrackTurns() {
    return state().settings.trackTurns;
}

// Tries the page of the locale, then that of "en_us", and returns an empty text when neither is
// known. The single page read from "faq_url" is not tried here.
std::string LocalNotificationManager::GetFaqURL(const std::string& locale) {
    const auto& urls = state().settings.faqUrls;
    auto found = urls.find(locale);
    if (found == urls.end()) found = urls.find("en_us");
    return found == urls.end() ? "" : found->second;
}

// Null when the kind is not configured. The manager keeps ownership, and the next parse that
// brings this kind replaces the object.
const LocalNotificationTemplate* LocalNotificationManager::GetTemplate(NotifyType type) {
    return templateOf(type);
}
// Refers to the live list, which parseDailyNotes replaces, so iterators and references into it
// must not be kept across a parse.
const std::vector<DailyNotificationConfig>& LocalNotificationManager::GetDailyNotificationConfigs() {
    return state().dailyConfigs;
}
std::string LocalNotificationManager::GetLapserMessage() {
    return state().settings.lapserMessage;
}
long long LocalNotificationManager::GetNewUserMark() {
    return state().newUserMark;
}
// Null before Init and after Reset.
NotificationDatabase* LocalNotificationManager::GetDatabase() {
    return database();
}
