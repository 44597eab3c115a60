/*
 * Runs a timed drawing-guessing mode from its JSON settings to the results screen.
 * SetAndLoadBlitzquizMode or LoadDrawingWithKey sets the mode; ShowNextDrawing then picks the
 * drawing and either uses the track waiting in the one slot, m_nextBlob, or requests it. Callback
 * sorts the server's replies, and ShowRewardPanelOrAdAndNextDrawing chooses between results, an ad
 * and the next drawing. The position in a weekly or bonus run comes from the user's stored
 * counters, so these must be raised before ShowNextDrawing is called again, or the same drawing
 * returns.
 */
#include "BlitzquizManager.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "AdManager.h"
#include "BlitzquizConfigUpdateEvent.h"
#include "EventManager.h"
#include "Game.h"
#include "GameListManager.h"
#include "ImageCache.h"
#include "KDEventsManager.h"
#include "LeaderboardSelectionPopup.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "LocalizedJsonStringInfo.h"
#include "LogoutEvent.h"
#include "PushNotificationManager.h"
#include "ServerBlob.h"
#include "Spinner.h"
#include "StreakChallengeManager.h"
#include "UserManager.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/AsyncTaskPool.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "game/model/BlitzquizModel.h"
#include "game/model/GameListState.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/screens/ScreenManager.h"

namespace {

constexpr const char* kBqDrawingDownloaded = "GameboardNotification_ChallengeDrawingDownloaded";
constexpr const char* kBqChallengeCompleted = "GameboardNotification_ChallengeCompleted";
constexpr const char* kBqLoadingDrawingKey = "weekly_challenge.home_screen.loading_drawing";
constexpr const char* kBqLoadDrawingErrorKey = "errors.load_challenge_drawing";
constexpr float kBqConfigUpdateDelay = 2.0f;

// Reading the document. A member of another type than asked for is "wrong": in the settings it is skipped,
// in a challenge entry it rejects the entry.
enum class BqRead { Absent, Wrong, Ok };

// Writes out only on Ok, so a caller's preset value is the default for an absent or wrong member.
// The type of out picks the range test: for an int, 2147483647 is read and 2147483648 is Wrong.
// The value passed as object must be a JSON object, since FindMember requires one.
template <class T>
BqRead BqInteger(const rapidjson::Value& object, const char* key, T& out) {
    const auto found = object.FindMember(key);
    if (found == object.MemberEnd()) return BqRead::Absent;
    const rapidjson::Value& value = found->value;
    if constexpr (std::is_same_v<T, uint64_t>) {
        if (!value.IsUint64()) return BqRead::Wrong;
        out = value.GetUint64();
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        if (!value.IsUint()) return BqRead::Wrong;
        out = value.GetUint();
    } else {
        if (!value.IsInt()) return BqRead::Wrong;
        out = value.GetInt();
    }
    return BqRead::Ok;
}

BqRead BqText(const rapidjson::Value& object, const char* key, std::string& out) {
    const auto found = object.FindMember(key);
    if (found == object.MemberEnd()) return BqRead::Absent;
    if (!found->value.IsString()) return BqRead::Wrong;
    // The explicit length keeps text that holds a zero character whole.
    out.assign(found->value.GetString(), found->value.GetStringLength());
    return BqRead::Ok;
}

// The pointer leads into the document, so it is good only as long as the document lives and is not
// changed.
const rapidjson::Value* BqMember(const rapidjson::Value& object, const char* key) {
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

bool BqRequired(BqRead read) {
    return read == BqRead::Ok;
}

// Absent passes here, unlike in BqRequired; only a member of the wrong type fails.
bool BqOptional(BqRead read) {
    return read != BqRead::Wrong;
}

GameboardModel* BqBoard() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

void BqPost(const char* name) {
    cocos2d::__NotificationCenter::getInstance()->postNotification(name);
}

// The largest sum a challenge's reward totals hold.
constexpr uint64_t kBqMaxRewardSum = std::numeric_limits<uint32_t>::max();

// A missing list is fine and adds nothing; any bad element, negative reward or too large a total
// fails the whole list. Drawings before the bad one have then already been added, so the caller
// must drop the challenge on false, as ParseChallengeJson does.
bool BqAddDrawings(const rapidjson::Value* list, BlitzquizConstants& challenge, bool bonus) {
    if (list == nullptr) return true;
    if (!list->IsArray()) return false;
    // Summed in 64 bits and tested after each step, so the sum itself cannot wrap before the limit
    // is noticed.
    uint64_t sum = 0;
    for (const rapidjson::Value& element : list->GetArray()) {
        std::optional<ChallengeDrawing> drawing = BlitzquizManager::ParseDrawingJson(element);
        if (!drawing || drawing->reward < 0) return false;
        sum += static_cast<uint64_t>(drawing->reward);
        if (sum > kBqMaxRewardSum) return false;
        bonus ? challenge.addChallengeBonusDrawing(*drawing) : challenge.addChallengeDrawing(*drawing);
    }
    return true;
}

// Needs challenge.currentCid to be set already, because each milestone is stored under an id made
// from it. All three numbers are required in every element, and one bad element fails the list.
bool BqAddMilestones(const rapidjson::Value* list, BlitzquizConstants& challenge) {
    if (list == nullptr) return true;
    if (!list->IsArray()) return false;
    for (const rapidjson::Value& element : list->GetArray()) {
        if (!element.IsObject()) return false;
        ChallengeMilestone milestone;
        if (!BqRequired(BqInteger(element, "reward_id", milestone.rewardId)) ||
            !BqRequired(BqInteger(element, "drawing_comp", milestone.drawingComp)) ||
            !BqRequired(BqInteger(element, "quantity", milestone.quantity)))
            return false;
        challenge.addChallengeMilestone(
            BlitzquizManager::GetMilestoneId(challenge.currentCid, milestone.drawingComp), milestone,
            milestone.drawingComp);
    }
    return true;
}

// An entry without "cids" is accepted and keeps the default ids; once the member is there, it must
// be an object with all three ids as integers.
bool BqReadCids(const rapidjson::Value& entry, BlitzquizConstants& challenge) {
    const rapidjson::Value* cids = BqMember(entry, "cids");
    if (cids == nullptr) return true;
    if (!cids->IsObject()) return false;
    return BqRequired(BqInteger(*cids, "current_cid", challenge.currentCid)) &&
           BqRequired(BqInteger(*cids, "previous_cid", challenge.previousCid)) &&
           BqRequired(BqInteger(*cids, "month_cid", challenge.monthCid));
}

// Names never reject an entry: a missing name or one that is not an object is passed over and its
// pointer is left as it was.
void BqReadNames(const rapidjson::Value& entry, BlitzquizConstants& challenge) {
    const rapidjson::Value* name = BqMember(entry, "challenge_name");
    if (name != nullptr && name->IsObject()) {
        // Must come before the next line, which writes through the challengeName pointer.
        challenge.initializeChallengeName();
        challenge.challengeName->ReadLocalizedStrings(*name);
    }
    const rapidjson::Value* blitz = BqMember(entry, "blitzquiz_name");
    if (blitz != nullptr && blitz->IsObject()) {
        challenge.initializeBlitzquizName();
        challenge.blitzquizName->ReadLocalizedStrings(*blitz);
    }
}

// The caller must have checked that list is an array. A bad rule is left out and the others stay
// in order, which matters because AdTypeFor takes the first rule that matches.
std::vector<ChallengeAd> BqParseAdList(const rapidjson::Value& list) {
    std::vector<ChallengeAd> ads;
    for (const rapidjson::Value& element : list.GetArray()) {
        std::optional<ChallengeAd> ad = BlitzquizManager::ParseAdJson(element);
        if (ad) ads.push_back(*ad);
    }
    return ads;
}

}  // namespace

// The instance is created on first use and never deleted. Its constructor records the calling
// thread as the main one, so the first call must come from the main thread.
BlitzquizManager* BlitzquizManager::GetInstance() {
    static BlitzquizManager* instance = new BlitzquizManager();
    return instance;
}

BlitzquizManager::Links& BlitzquizManager::GetLinks() {
    static Links links;
    return links;
}

// Must run before the first results screen, because ShowResults asks the shared model for the
// BLITZQUIZ record that this factory creates.
void BlitzquizManager::PlugIntoGame() {
    Model::getRegistry()->addFactory(Model::BLITZQUIZ,
                                     []() -> AbstractModel* { return BlitzquizModel::create(); });
    Links& links = GetLinks();
    links.sendChallengeNotification = &PushNotificationManager::SendChallengeNotification;
    links.sendChallengeNotificationToAll = &PushNotificationManager::SendChallengeNotificationToAll;
    links.sendChallengeStartedNotification = &PushNotificationManager::SendChallengeStartedNotification;
}

// The thread that constructs the manager becomes the one OnMainThread accepts.
BlitzquizManager::BlitzquizManager() : m_mainThread(std::this_thread::get_id()) {
    XTracker::GetTracker();
    EventManager::GetInstance()->RegisterForEvent(this, &BlitzquizManager::OnLogOutEvent);
}

// Generations are moved on by OnLogOut rather than set back to 1, so a reply still out from before
// the reset cannot match a later request.
void BlitzquizManager::ResetForTests() {
    // Removes a FireConfigUpdate still waiting for its delay, which would otherwise fire into the
    // next test.
    cocos2d::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    OnLogOut();
    m_enabled = true;
    m_nextChallengeStart = 0;
    m_allTimeId.clear();
    m_hintReveal = 0;
    m_entryRestriction = {};
    m_newsTray = {};
    m_newTagSessions = 0;
    m_minTurnCount = 0;
    m_weeklyAds.clear();
    m_bonusAds.clear();
    m_mode = ModeNone;
    m_currentDrawingNumber = 1;
    m_currentDrawing = {};
    m_timeTaken = 0;
    m_guessingWord.clear();
    m_lastDownloadedNumber = 1;
    m_shareKind = 0;
    m_runner = nullptr;
    LeaderboardSelectionPopup::SetCurrentType(ThisWeek);
    m_mainThread = std::this_thread::get_id();
    m_offThreadTouches = 0;
}

void BlitzquizManager::SetWorkerRunner(WorkerRunner runner) {
    m_runner = std::move(runner);
}

// Each refusal is counted, and callers return at once on false, so a call from another thread
// changes nothing but this counter.
bool BlitzquizManager::OnMainThread() {
    if (std::this_thread::get_id() == m_mainThread) return true;
    ++m_offThreadTouches;
    return false;
}

// A plugged runner takes the job in place of the engine's pool and must keep the same contract:
// work first, then done on the main thread.
void BlitzquizManager::RunWorker(std::function<void()> work, std::function<void()> done) {
    if (m_runner) return m_runner(std::move(work), std::move(done));
    // The task pool takes its callback and its work separately. Holding done in a shared pointer
    // lets the callback be copied without copying what done has captured.
    auto finished = std::make_shared<std::function<void()>>(std::move(done));
    cocos2d::AsyncTaskPool::getInstance()->enqueue(
        cocos2d::AsyncTaskPool::TaskType::TASK_OTHER, [finished](void*) { (*finished)(); }, nullptr,
        std::move(work));
}

BlitzquizManager::Family BlitzquizManager::FamilyOf(RequestKind kind) {
    switch (kind) {
        case KindShown:
        case KindAhead:
            return RunFamily;
        case KindBoard:
        case KindCount:
            return BoardFamily;
        default:
            return SessionFamily;
    }
}

// Packs both numbers into the pointer itself, so nothing is allocated or freed per request:
// generation 3 with KindBoard (2) gives 3 * 8 + 2 = 26. Kinds must stay below 8 to fit.
// Generations start at 1, so even KindShown gives 8 and not a null pointer.
const void* BlitzquizManager::Context(RequestKind kind) const {
    return reinterpret_cast<const void*>(m_generations[FamilyOf(kind)] * 8 + kind);
}

// Undoes Context: 26 gives kind 26 % 8 = 2 and generation 26 / 8 = 3, which is compared with the
// present generation of that kind's family. The kind is written even when the answer is false. The
// pointer is never dereferenced.
bool BlitzquizManager::IsCurrent(const void* context, RequestKind& kind) const {
    const auto value = reinterpret_cast<uintptr_t>(context);
    kind = static_cast<RequestKind>(value % 8);
    return value / 8 == m_generations[FamilyOf(kind)];
}

// Requests are not cancelled; raising the number makes their replies fail IsCurrent when they
// arrive.
void BlitzquizManager::NewGeneration(Family family) {
    ++m_generations[family];
}

// --- Configuration ---

void BlitzquizManager::ParseConfigJson(const rapidjson::Value& section) {
    if (!OnMainThread() || !section.IsObject()) return;
    int nextChallenge = 0;
    const rapidjson::Value* configs = BqMember(section, "configs");
    if (configs != nullptr && configs->IsObject()) {
        // ParseConfigs gets the "configs" object only; "next_challenge" is read from the same
        // object but falls back to 0 when absent, while most other settings keep their earlier
        // value.
        ParseConfigs(*configs);
        BqInteger(*configs, "next_challenge", nextChallenge);
    }
    const rapidjson::Value* ads = BqMember(section, "ads");
    // A list that is present replaces the old rules entirely, even when it is empty or all its
    // rules are bad; without an array the earlier rules stay.
    if (ads != nullptr && ads->IsArray()) m_weeklyAds = BqParseAdList(*ads);
    const rapidjson::Value* bonusAds = BqMember(section, "ads_bonusdrawings");
    if (bonusAds != nullptr && bonusAds->IsArray()) m_bonusAds = BqParseAdList(*bonusAds);
    const rapidjson::Value* data = BqMember(section, "data");
    if (data != nullptr && data->IsArray()) {
        // The first entry that parses becomes the challenge, and rejected entries are passed over.
        // A challenge already held is kept, so a later document updates the settings but brings in
        // a new challenge only after OnLogOut has dropped the old one.
        for (const rapidjson::Value& entry : data->GetArray()) {
            if (m_challenge) break;
            m_challenge = ParseChallengeJson(entry);
        }
    }
    m_nextChallengeStart = nextChallenge;
    // Interval 0 with 0 repeats means a single call after the two-second delay.
    cocos2d::Director::getInstance()->getScheduler()->schedule(
        CC_SCHEDULE_SELECTOR(BlitzquizManager::FireConfigUpdate), this, 0.0f, 0, kBqConfigUpdateDelay, false);
    if (!m_challenge) return;
    // Without a local user the challenge counts as not completed, so the reminder is scheduled.
    if (IsCurrentChallengeCompleted()) {
        LocalNotificationManager::UnscheduleWeeklyChallengeNotification(m_challenge->currentCid);
    } else {
        LocalNotificationManager::ScheduleWeeklyChallengeNotification(m_challenge->currentCid);
    }
    LeaderboardOptionSelected(ThisWeek, false);
}

void BlitzquizManager::FireConfigUpdate(float) {
    // The event lives on the stack and ends with this call.
    BlitzquizConfigUpdateEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}

// Settings that are absent or of the wrong type keep their earlier value, since the readers write
// only on success. The two "enabled" flags are the exception: they are cleared first, so a
// document that leaves them out switches those features off.
void BlitzquizManager::ParseConfigs(const rapidjson::Value& configs) {
    int enabled = 0;
    // Read into a local because the document holds a number and the member is a bool; any value
    // but 0 enables the mode.
    if (BqInteger(configs, "wc_enable", enabled) == BqRead::Ok) m_enabled = enabled != 0;
    BqText(configs, "all_time_cid", m_allTimeId);
    BqInteger(configs, "hint_reveal", m_hintReveal);
    m_entryRestriction.enabled = false;
    const rapidjson::Value* entry = BqMember(configs, "entry_config");
    if (entry != nullptr && entry->IsObject()) {
        int on = 0;
        if (BqInteger(*entry, "enabled", on) == BqRead::Ok) m_entryRestriction.enabled = on != 0;
        BqInteger(*entry, "active_games", m_entryRestriction.active_games);
        BqInteger(*entry, "inital_free_guesses", m_entryRestriction.inital_free_guesses);
    }
    m_newsTray.enabled = false;
    const rapidjson::Value* tray = BqMember(configs, "news_tray");
    if (tray != nullptr && tray->IsObject()) {
        int on = 0;
        if (BqInteger(*tray, "enabled", on) == BqRead::Ok) m_newsTray.enabled = on != 0;
        // An autoClose of 0 is stored as -1. The test on Ok limits this to a value that this
        // document supplied.
        if (BqInteger(*tray, "autoClose", m_newsTray.autoClose) == BqRead::Ok && m_newsTray.autoClose == 0)
            m_newsTray.autoClose = -1;
        BqText(*tray, "url", m_newsTray.url);
        BqText(*tray, "cmd", m_newsTray.cmd);
        BqInteger(*tray, "per_session", m_newsTray.remainingOpens);
    }
    BqInteger(configs, "new_tag_sessions", m_newTagSessions);
    BqInteger(configs, "min_turn_count", m_minTurnCount);
}

// Builds the challenge aside and hands it over only when complete, so a failure halfway leaves no
// partly filled challenge behind.
std::unique_ptr<BlitzquizConstants> BlitzquizManager::ParseChallengeJson(const rapidjson::Value& entry) {
    if (!entry.IsObject()) return nullptr;
    auto challenge = std::make_unique<BlitzquizConstants>();
    int timed = 0;
    // The ids are read here, ahead of the milestones below, whose keys contain the current id.
    if (!BqRequired(BqInteger(entry, "starttime", challenge->startTime)) ||
        !BqRequired(BqInteger(entry, "endtime", challenge->endTime)) || !BqReadCids(entry, *challenge) ||
        !BqOptional(BqInteger(entry, "timed_challenge", timed)))
        return nullptr;
    challenge->timedChallenge = timed != 0;
    BqReadNames(entry, *challenge);
    if (!BqAddDrawings(BqMember(entry, "drawings"), *challenge, false) ||
        !BqAddDrawings(BqMember(entry, "bonusdrawings"), *challenge, true) ||
        !BqAddMilestones(BqMember(entry, "milestones"), *challenge))
        return nullptr;
    return challenge;
}

// Absent members keep the defaults of ChallengeAd, and a member of the wrong type rejects the
// rule. Both ends of the range count as inside it when AdTypeFor compares.
std::optional<ChallengeAd> BlitzquizManager::ParseAdJson(const rapidjson::Value& json) {
    if (!json.IsObject()) return std::nullopt;
    ChallengeAd ad;
    if (!BqOptional(BqInteger(json, "every", ad.every))) return std::nullopt;
    const rapidjson::Value* range = BqMember(json, "range");
    if (range != nullptr) {
        // The size is tested before the elements are touched, since indexing past the end is not
        // allowed. Elements after the second are ignored.
        if (!range->IsArray() || range->Size() < 2 || !(*range)[0].IsInt() || !(*range)[1].IsInt())
            return std::nullopt;
        ad.rangeStart = (*range)[0].GetInt();
        ad.rangeEnd = (*range)[1].GetInt();
    }
    int type = 0;
    if (!BqOptional(BqInteger(json, "type", type))) return std::nullopt;
    // Any type other than 1 becomes 0, which ShowAdAndNextDrawing treats as no ad.
    ad.adType = type == 1 ? 1 : 0;
    return ad;
}

std::optional<ChallengeDrawing> BlitzquizManager::ParseDrawingJson(const rapidjson::Value& json) {
    if (!json.IsObject()) return std::nullopt;
    ChallengeDrawing drawing;
    if (!BqRequired(BqText(json, "key", drawing.key)) ||
        !BqRequired(BqInteger(json, "user_id", drawing.userId)) ||
        !BqRequired(BqInteger(json, "reward", drawing.reward)) ||
        !BqRequired(BqText(json, "username", drawing.userName)) || !SetDrawingMode(drawing, json))
        return std::nullopt;
    return drawing;
}

// True means the drawing can be used, including when it has no mode or the mode has no readable
// "mode_type". False comes only from a number of the wrong type, and it rejects the drawing and
// with it the whole challenge entry.
bool BlitzquizManager::SetDrawingMode(ChallengeDrawing& drawing, const rapidjson::Value& json) {
    const rapidjson::Value* mode = BqMember(json, "drawing_mode");
    if (mode == nullptr || !mode->IsObject() || BqText(*mode, "mode_type", drawing.modeType) != BqRead::Ok)
        return true;
    // Stays Absent for a mode_type that is none of the four below, so an unknown mode is accepted
    // without its own number.
    BqRead number = BqRead::Absent;
    if (drawing.modeType == "speed") number = BqInteger(*mode, "draw_time", drawing.drawTime);
    if (drawing.modeType == "erase") number = BqInteger(*mode, "erase_count", drawing.eraseCount);
    if (drawing.modeType == "ping") number = BqInteger(*mode, "ping_interval", drawing.pingInterval);
    if (drawing.modeType == "hide") number = BqInteger(*mode, "hide_time", drawing.hideTime);
    // Set before the read below, which overwrites it only when "end_time" is a valid integer.
    // Drawings that returned early above do not get this 30.
    drawing.endTimeSeconds = 30;
    int hide = 0;
    const BqRead end = BqInteger(*mode, "end_time", drawing.endTimeSeconds);
    const BqRead skip = BqInteger(*mode, "hide_skip_button", hide);
    drawing.hideSkipButton = hide != 0;
    return BqOptional(number) && BqOptional(end) && BqOptional(skip);
}

// Drawing 5 of challenge 12 gives "ms_5_wc_12". Storing and looking up milestones both use this
// form, so it can be changed only here.
std::string BlitzquizManager::GetMilestoneId(int cid, int drawingNumber) {
    return "ms_" + std::to_string(drawingNumber) + "_wc_" + std::to_string(cid);
}

bool BlitzquizManager::IsChallengeAvailable() const {
    return m_enabled && m_challenge != nullptr;
}

int BlitzquizManager::GetCurrentChallengeId() const {
    return m_challenge ? m_challenge->currentCid : 0;
}

int BlitzquizManager::GetCurrentChallengeTotalDrawings(int fallback) const {
    return m_challenge ? m_challenge->drawingCount : fallback;
}

// An end time of 0 counts as already over. Both times are widened so that the comparison does not
// depend on their signedness or size. Without a challenge the answer is false.
bool BlitzquizManager::IsNextChallengeAvailable() const {
    return m_challenge != nullptr &&
           (m_challenge->endTime == 0 || static_cast<long long>(m_challenge->endTime) <
                                             static_cast<long long>(YondelServer::GetServerStartTime()));
}

void BlitzquizManager::OnLogOutEvent(LogoutEvent*) {
    OnLogOut();
}

// Drops what belongs to the user: drawings, claims and reports still out, the boards, the
// overtaken friend and the challenge. The settings and ad rules stay. Dropping the challenge is
// also what lets the next ParseConfigJson take a new one.
void BlitzquizManager::OnLogOut() {
    if (!OnMainThread()) return;
    NewGeneration(RunFamily);
    NewGeneration(SessionFamily);
    ClearAllLeaderboardData();
    m_nextRank.reset();
    m_nextBlob.reset();
    m_challenge.reset();
}

// --- Challenge flow ---

const char* BlitzquizManager::GetCounterName() const {
    return m_mode == ModeBonus ? "blitz_q_bonus" : "blitz_q";
}

// Counters are kept per challenge id, so a new challenge starts from 0. The 0 returned without a
// user or a challenge cannot be told from a real 0.
int BlitzquizManager::Metric(const char* name) {
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    if (user == nullptr || !m_challenge) return 0;
    return user->GetBlitzquizMetric(m_challenge->currentCid, name, 0);
}

void BlitzquizManager::SetMetric(const char* name, int value) {
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    if (user != nullptr && m_challenge) user->SetBlitzquizMetric(m_challenge->currentCid, name, value);
}

void BlitzquizManager::SaveUser() {
    UserManager::GetInstance()->SaveLocalUser();
}

void BlitzquizManager::TrackCount(const char* phylum, const char* klass, const char* family,
                                  const char* genus, int value) {
    const std::string board = GetCurrentChallengeLeaderboardId();
    XTracker::GetTracker()->LogCount(GetCounterName(), board.c_str(), phylum, klass, family, genus, value);
}

// The number, counted from 1, of the drawing that comes next: with 4 guessed the answer is 5.
// Event mode keeps its position elsewhere and gets 0.
int BlitzquizManager::GetNextDrawingIndex() {
    if (m_mode == ModeNone || m_mode == ModeWeekly) return Metric("drawingsGuessed") + 1;
    if (m_mode == ModeBonus) return Metric("bonusDrawingsGuessed") + 1;
    return 0;
}

// Tests for equality, so a challenge without drawings counts as completed from the start. The user
// is checked first because Metric would give 0 for a missing one and match such a challenge.
bool BlitzquizManager::IsCurrentChallengeCompleted() {
    if (UserManager::GetInstance()->GetLocalUserData() == nullptr || !m_challenge) return false;
    return Metric("drawingsGuessed") == m_challenge->drawingCount;
}

// With no bonus drawings 0 equals 0 and the answer is true, which keeps SetAndLoadBlitzquizMode
// from choosing a bonus run that has nothing in it.
bool BlitzquizManager::IsCurrentBonusChallengeCompleted() {
    return m_challenge && Metric("bonusDrawingsGuessed") == m_challenge->bonusDrawingCount;
}

bool BlitzquizManager::IsCurrentBonusChallengeStarted() {
    return Metric("bonusDrawingsGuessed") > 0;
}

// Gives 0 for not begun (or no user or challenge), 1 for weekly drawings left, 2 for weekly done
// without a bonus set, 3 for bonus not started, 4 for bonus under way and 5 for all done. With 10
// of 10 weekly and 1 of 3 bonus drawings guessed it gives 4.
int BlitzquizManager::GetCurrentChallengeStatus() {
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    if (user == nullptr || !m_challenge) return 0;
    // Asking has a side effect: the first call creates the user's record for this challenge, so
    // only that call can answer 0 for it and the next one answers 1 or more.
    if (!user->HasBlitzquizId(m_challenge->currentCid)) {
        user->GetOrCreateBlitzquizData(m_challenge->currentCid);
        return 0;
    }
    if (!IsCurrentChallengeCompleted()) return 1;
    if (m_challenge->bonusDrawingCount <= 0) return 2;
    if (IsCurrentBonusChallengeCompleted()) return 5;
    return IsCurrentBonusChallengeStarted() ? 4 : 3;
}

// The first free guesses are exempt: with 3 of them, drawings 1 to 3 pass and drawing 4 is
// checked. From there it fails once the games waiting for the player exceed active_games; an equal
// number still passes, and so does a missing game list.
bool BlitzquizManager::IsEntryRequirementsFailed() {
    if (!m_entryRestriction.enabled || GetNextDrawingIndex() <= m_entryRestriction.inital_free_guesses)
        return false;
    const GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    return list != nullptr && list->CountYourTurnGames() > m_entryRestriction.active_games;
}

// Bonus and event drawings are never timed here, even when the challenge itself is.
bool BlitzquizManager::IsTimerEnabled() const {
    return (m_mode == ModeNone || m_mode == ModeWeekly) && m_challenge && m_challenge->timedChallenge;
}

// Entry point of a weekly or bonus run. The mode is settled first because the counter name and the
// drawing index logged below both depend on it.
void BlitzquizManager::SetAndLoadBlitzquizMode() {
    if (!OnMainThread() || !m_challenge) return;
    // When both parts are completed neither branch runs and the earlier mode stays, which the
    // checks on ModeNone and ModeEvent below deal with.
    if (!IsCurrentChallengeCompleted()) {
        m_mode = ModeWeekly;
    } else if (!IsCurrentBonusChallengeCompleted()) {
        m_mode = ModeBonus;
    }
    const int status = GetCurrentChallengeStatus();
    const char* word = status == 0 || status == 3   ? "start"
                       : status == 1 || status == 4 ? "continue"
                                                    : "none";
    const std::string board = GetCurrentChallengeLeaderboardId();
    XTracker::GetTracker()->LogCount(GetCounterName(), board.c_str(), word,
                                     std::to_string(GetNextDrawingIndex()).c_str(), nullptr, nullptr, 0);
    Game::kd_debug_ts_start("BlitzquizDrawing");
    // Replies and worker results of the previous run are now out of date. This comes before
    // ShowNextDrawing so that its own requests carry the new generation.
    NewGeneration(RunFamily);
    m_nextBlob.reset();
    // Reached only when everything is completed and no mode was set before, so there is no run to
    // show.
    if (m_mode == ModeNone) {
        ScreenManager::sharedManager()->popScreen(true);
        return;
    }
    if (m_mode == ModeEvent) return;
    ShowNextDrawing();
    LocalNotificationManager::UnscheduleWeeklyChallengeHintNotification(m_challenge->currentCid);
}

void BlitzquizManager::FinishList(int state) {
    BqPost(kBqChallengeCompleted);
    BqBoard()->setState(static_cast<GameboardModel::State>(state), true, true);
}

namespace {

// The running event challenge has no drawing left to show: completed, or played past its last drawing.
bool BqEventChallengeDone() {
    return KDEventsManager::_KDEventsRunningChallenge.completed ||
           KDEventsManager::_KDEventsRunningChallengeDrawingIndex >=
               KDEventsManager::_KDEventsRunningChallenge.drawingCount;
}

}  // namespace

// Finds the position afresh on each call, from the user's counters or the event index, and ends
// the run through FinishList when nothing is left.
void BlitzquizManager::ShowNextDrawing() {
    if (!OnMainThread()) return;
    m_guessingWord.clear();
    if (m_mode == ModeEvent) {
        if (BqEventChallengeDone()) return FinishList(GameboardModel::STATE_CHALLENGE_DASHBOARD);
    } else if (m_challenge && (m_mode == ModeWeekly || m_mode == ModeBonus)) {
        const bool bonus = m_mode == ModeBonus;
        const int guessed = Metric(bonus ? "bonusDrawingsGuessed" : "drawingsGuessed");
        const int count = bonus ? m_challenge->bonusDrawingCount : m_challenge->drawingCount;
        // The count guessed is also the 0-based index of the next drawing: with 4 guessed, number
        // 5 is shown from index 4.
        m_currentDrawingNumber = guessed + 1;
        // Besides the normal end, this catches a counter beyond the list or below 0, either of
        // which would be a bad index in the lookups that follow.
        if (guessed >= count || guessed < 0) {
            LocalNotificationManager::UnscheduleWeeklyChallengeNotification(m_challenge->currentCid);
            return FinishList(GameboardModel::STATE_BLITZQUIZ_START);
        }
        m_currentDrawing = bonus ? m_challenge->getChallengeBonusDrawing(guessed)
                                 : m_challenge->getChallengeDrawing(guessed);
    } else {
        return FinishList(GameboardModel::STATE_BLITZQUIZ_START);
    }
    m_currentDrawing.drawingNumber = m_currentDrawingNumber;
    if (m_currentDrawing.userId != 0) ImageCache::GetInstance()->cacheImageForFBId(m_currentDrawing.userId);
    // Normally the prefetch has filled the slot and the drawing appears at once. If that reply
    // failed or is not here yet, the drawing is requested again as the shown one.
    if (GetNextDrawingBlob() != nullptr) {
        MoveToGuessingPanel();
        StartPrefetch();
    } else {
        RequestShownDrawing();
    }
    // The timer board is loaded only when there are player ids, so PopulatePlayerIds has to come
    // first.
    if (!m_playerIds.empty() && m_mode == ModeWeekly && m_challenge && m_challenge->timedChallenge)
        StartTimerBoardLoad();
    AdManager::PreloadInterstitial(AD_SOURCE_BLITZ_QUIZ);
}

// Event drawings take their key from the running event, as m_currentDrawing is not filled for
// them.
std::string BlitzquizManager::CurrentDrawingKey() const {
    if (m_mode != ModeEvent) return m_currentDrawing.key;
    return KDEventsManager::GetRunningDrawingKey(KDEventsManager::_KDEventsRunningChallengeDrawingIndex);
}

// Mode 2 never asks for an empty key: without one the drawing cannot be shown.
void BlitzquizManager::RequestShownDrawing() {
    const std::string key = CurrentDrawingKey();
    if (key.empty()) return OnDrawingFailed();
    // The spinner stays until OnDrawingReply or OnDrawingFailed hides it.
    Spinner::GetInstance()->ShowSpinner(
        LocalizationManager::GetInstance()->GetLanguageString(kBqLoadingDrawingKey), false);
    YondelServer::ReadChallengeDrawingBlob(new ServerBlob(key.c_str(), ""), key.c_str(), this,
                                           Context(KindShown));
}

void BlitzquizManager::MoveToGuessingPanel() {
    if (static_cast<int>(PushNotificationManager::GetChallengeDrawingNumber()) == m_currentDrawingNumber)
        PushNotificationManager::ShowPushNotificationPopup(PUSH_NOTIFICATION_POPUP_LAYOUT_BLITZ_QUIZ);
    // Observers are called during this post, while the slot still holds the track of the drawing
    // shown. StartPrefetch must therefore come after it, since its result replaces or empties the
    // slot.
    BqPost(kBqDrawingDownloaded);
}

// The worker only looks the next key up in a copy of the list; the request starts back on the main thread.
void BlitzquizManager::StartPrefetch() {
    std::vector<std::string> keys;
    // The current number, counted from 1, is the 0-based index of the following drawing: while
    // number 5 (index 4) is shown, index 5 is drawing 6.
    int next = m_currentDrawingNumber;
    if (m_mode == ModeEvent) {
        const std::string key =
            KDEventsManager::GetRunningDrawingKey(KDEventsManager::_KDEventsRunningChallengeDrawingIndex + 1);
        if (!key.empty()) keys.push_back(key);
        // The event list holds one key at most, so index 0 finds it, and an empty list finds
        // nothing.
        next = 0;
    } else if (m_challenge) {
        for (const ChallengeDrawing& d :
             m_mode == ModeBonus ? m_challenge->bonusDrawings() : m_challenge->drawings())
            keys.push_back(d.key);
    }
    auto found = std::make_shared<std::optional<std::string>>();
    // Worker results do not pass through Callback, so the generation is remembered here and
    // compared by hand when the job is done.
    const uintptr_t generation = m_generations[RunFamily];
    RunWorker(
        [keys = std::move(keys), next, found] {
            if (next >= 0 && static_cast<size_t>(next) < keys.size())
                *found = keys[static_cast<size_t>(next)];
        },
        [this, generation, found] {
            if (!OnMainThread() || generation != m_generations[RunFamily]) return;
            // After the last drawing there is no key, and the slot is emptied, the track of the
            // drawing now shown included.
            if (!*found) return m_nextBlob.reset();
            const std::string& key = **found;
            YondelServer::ReadChallengeDrawingBlob(new ServerBlob(key.c_str(), ""), key.c_str(), this,
                                                   Context(KindAhead));
        });
}

// Challenge 12 at drawing 5 asks for the board "wc_12_gc_5". The id and number are copied before
// the job starts, so the worker never reads the manager.
void BlitzquizManager::StartTimerBoardLoad() {
    const int cid = GetCurrentChallengeId();
    const int number = m_currentDrawingNumber;
    auto id = std::make_shared<std::string>();
    const uintptr_t generation = m_generations[RunFamily];
    RunWorker([cid, number, id] { *id = "wc_" + std::to_string(cid) + "_gc_" + std::to_string(number); },
              [this, generation, id] {
                  if (!OnMainThread() || generation != m_generations[RunFamily]) return;
                  CheckAndLoadLeaderBoardData(*id, LeaderboardTimer, false);
              });
}

// Compares the slot's key with the current drawing's, because after a prefetch the slot holds the
// following one. It answers null then, until ShowNextDrawing has moved on. The slot keeps
// ownership, and the pointer ends when the slot is replaced.
const ServerBlob* BlitzquizManager::GetNextDrawingBlob() const {
    if (!m_nextBlob) return nullptr;
    const std::string key = CurrentDrawingKey();
    return !key.empty() && m_nextBlob->GetKey() == key ? m_nextBlob.get() : nullptr;
}

// The new generation is needed as well as the reset: without it a reply still out would fill the
// slot again.
void BlitzquizManager::ClearNextDrawingBlob() {
    if (!OnMainThread()) return;
    NewGeneration(RunFamily);
    m_nextBlob.reset();
}

void BlitzquizManager::LoadDrawingWithKey(const std::string& key, bool ahead) {
    if (!OnMainThread()) return;
    // Set before anything can fail, because OnDrawingFailed chooses the screen to return to by the
    // mode.
    m_mode = ModeEvent;
    // A drawing without a key cannot be read: shown now, that is a failed load (the message and the
    // hub), never a board waiting behind the spinner for a reply that cannot come.
    if (key.empty()) {
        if (!ahead) OnDrawingFailed();
        return;
    }
    YondelServer::ReadChallengeDrawingBlob(new ServerBlob(key.c_str(), ""), key.c_str(), this,
                                           Context(ahead ? KindAhead : KindShown));
    BqBoard()->setState(GameboardModel::STATE_BLITZQUIZ, true, true);
}

// Converts byte by byte. The cast to unsigned char is required, since toupper is undefined for the
// negative values a plain char can have.
void BlitzquizManager::SetGuessingWord(const std::string& word) {
    m_guessingWord = word;
    std::transform(m_guessingWord.begin(), m_guessingWord.end(), m_guessingWord.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}

// Single entry for all replies. A reply of an older generation is dropped before its handler runs,
// so handlers may rely on the state they were asked for.
void BlitzquizManager::Callback(YondelServerOp* op, const void* context) {
    if (!OnMainThread()) return;
    RequestKind kind = KindShown;
    if (!IsCurrent(context, kind)) return;
    switch (kind) {
        case KindShown:
        case KindAhead:
            return OnDrawingReply(op, kind);
        case KindBoard:
            return OnBoardReply(op);
        case KindCount:
            return OnCountReply(op);
        case KindClaim:
            return OnClaimReply(op);
        case KindReport:
            return OnReportReply(op);
    }
}

// Both kinds fill the same slot; only a reply for the drawing to be shown now also hides the
// spinner, moves the screen on and starts the next prefetch.
void BlitzquizManager::OnDrawingReply(YondelServerOp* op, RequestKind kind) {
    const bool shown = kind == KindShown;
    // A failed prefetch is only logged and leaves the slot alone. The player notices nothing
    // unless the drawing is reached, when ShowNextDrawing requests it again.
    if (op->result != 1 || op->blob == nullptr) {
        if (shown) return OnDrawingFailed();
        const std::string board = GetCurrentChallengeLeaderboardId();
        XTracker::GetTracker()->LogCount(GetCounterName(), board.c_str(), "repeat",
                                         std::to_string(m_lastDownloadedNumber).c_str(),
                                         std::to_string(m_currentDrawingNumber + 1).c_str());
        return;
    }
    // The slot gets a blob of its own with the key and bytes copied, so it does not depend on the
    // lifetime of the operation.
    auto blob = std::make_unique<ServerBlob>(op->blob->GetKey().c_str(), "");
    blob->SetData(op->blob->GetData().data(), static_cast<int>(op->blob->GetData().size()));
    m_nextBlob = std::move(blob);
    m_lastDownloadedNumber = m_currentDrawingNumber;
    if (!shown) return;
    Spinner::GetInstance()->HideSpinner();
    // The reply may be for a key that is no longer the current drawing's; the panel is not opened
    // on another drawing's track.
    if (GetNextDrawingBlob() == nullptr) return;
    MoveToGuessingPanel();
    StartPrefetch();
}

// The player is not left behind a spinner: told, and back at the start screen (the hub in mode 2).
void BlitzquizManager::OnDrawingFailed() {
    Spinner::GetInstance()->HideSpinner();
    ErrorPopup::ShowErrorMessage(kBqLoadDrawingErrorKey);
    BqBoard()->setState(m_mode == ModeEvent ? GameboardModel::STATE_CHALLENGE_DASHBOARD
                                            : GameboardModel::STATE_BLITZQUIZ_START,
                        true, true);
}

// The kind tells the results apart: 0 a milestone, 1 the weekly run, 2 the bonus run, 3 an event
// challenge and 4 all event challenges.
void BlitzquizManager::ShowResults(int bombs, int coins, int kind, bool animate) {
    auto* model = Model::sharedModel()->get<BlitzquizModel>(Model::BLITZQUIZ);
    // The record is filled before the state changes, so the results state starts with these
    // values. Without a record the state still changes.
    if (model != nullptr) {
        model->bombs = bombs;
        model->coins = coins;
        model->kind = kind;
        model->fromChallenge = true;
    }
    BqBoard()->setState(GameboardModel::STATE_BLITZQUIZ_RESULTS, animate, true);
}

// Called after a drawing has been played. Showing results ends the call without moving on, so the
// next drawing then needs a call of its own.
void BlitzquizManager::ShowRewardPanelOrAdAndNextDrawing() {
    if (!OnMainThread()) return;
    if (m_mode == ModeWeekly && m_challenge) {
        // Looked up before completion is tested, so a milestone on the last drawing shows its own
        // reward and not the summary of the run.
        const auto milestone =
            m_challenge->milestonesById.find(GetMilestoneId(m_challenge->currentCid, m_currentDrawingNumber));
        if (milestone != m_challenge->milestonesById.end())
            return ShowResults(milestone->second.quantity, 0, 0, false);
        if (IsCurrentChallengeCompleted())
            return ShowResults(Metric("bombsEarned"), Metric("rewardsEarned"), 1, true);
        return ShowAdAndNextDrawing();
    }
    if (m_mode == ModeBonus && m_challenge) {
        if (IsCurrentBonusChallengeCompleted()) return ShowResults(0, Metric("bonusRewardsEarned"), 2, true);
        return ShowAdAndNextDrawing();
    }
    if (m_mode != ModeEvent) return;
    // Moves the event on to its next drawing, so this method must run once per drawing played; a
    // second call would skip one.
    ++KDEventsManager::_KDEventsRunningChallengeDrawingIndex;
    if (KDEventsManager::_KDEventsRunningChallenge.completed) {
        if (KDEventsManager::IsEventTypeCompleted(KDEventsManager::kChallenges))
            return ShowResults(KDEventsManager::GetRewardForChallenges(), 0, 4, true);
        return ShowResults(0, 0, 3, true);
    }
    ShowAdAndNextDrawing();
}

void BlitzquizManager::ShowAdAndNextDrawing() {
    if (!OnMainThread()) return;
    int number = m_currentDrawingNumber;
    // The index has already been raised for the next drawing, so one less is the drawing just
    // played. Event rules therefore count from 0, while weekly and bonus rules count from 1.
    if (m_mode == ModeEvent) number = KDEventsManager::_KDEventsRunningChallengeDrawingIndex - 1;
    if (GetAdTypeToShow(number) == 1) AdManager::ShowInterstitial(AD_SOURCE_BLITZ_QUIZ);
    ShowNextDrawing();
}

// Each mode has its own rule list; outside a run the answer is 0, no ad.
int BlitzquizManager::GetAdTypeToShow(int drawingNumber) const {
    if (m_mode == ModeWeekly) return AdTypeFor(m_weeklyAds, drawingNumber);
    if (m_mode == ModeBonus) return AdTypeFor(m_bonusAds, drawingNumber);
    if (m_mode == ModeEvent) return AdTypeFor(KDEventsManager::_kdEventsAds, drawingNumber);
    return 0;
}

// The size of every is taken in 64 bits: -2^31 has no 32-bit size.
int BlitzquizManager::AdTypeFor(const std::vector<ChallengeAd>& rules, int n) {
    const auto rule = std::find_if(rules.begin(), rules.end(), [n](const ChallengeAd& ad) {
        return ad.rangeStart <= n && n <= ad.rangeEnd;
    });
    // Only the first rule whose range holds n is used, even if a later one would show an ad. The
    // first drawing of a range never shows one, and every = 0 is refused before it can become a
    // division by zero.
    if (rule == rules.end() || n == rule->rangeStart || rule->every == 0) return 0;
    // Position within the range, counted from 1. For a range of 3 to 20 with every = 4, drawing 6
    // is position 4 and drawing 10 is position 8, so both show an ad, while drawing 7 at position
    // 5 does not.
    const long long k = static_cast<long long>(n) - rule->rangeStart + 1;
    const long long every = rule->every < 0 ? -static_cast<long long>(rule->every) : rule->every;
    return k % every == 0 ? rule->adType : 0;
}
