/*
 * Runs the special event from static state filled by ParseKDEventsJson, while the player's
 * progress lives in the KDQuestEventsData record under the current event id.
 * EnableEventIfRequirementsMet opens the first challenge. SetRunningChallenge then copies a
 * challenge and picks its drawing, LoadNextDrawing requests it, and
 * IncrementProgressForEventChallenge counts the guess and opens the next challenge or pays the
 * final bombs. Beside this runs the word part, where AddWordDrawn counts towards a goal and
 * TakeWordsReward yields its reward once. The document must be parsed first, since the record
 * calls depend on its id.
 */
#include "KDEventsManager.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "BlitzquizManager.h"
#include "ChallengeMenuUpdateEvent.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "GameConstants.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "KDQuestEventsData.h"
#include "LocalNotificationManager.h"
#include "OnlineImageSprite.h"
#include "StringFormatter.h"
#include "UserManager.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Log.h"
#include "game/model/BlitzquizModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/WordListModel.h"

// Zero means there is no event, and EnableEvents then does nothing.
int KDEventsManager::_KDEventID = 0;
std::list<KDEventChallengeItem> KDEventsManager::_KDEventChallengeItems;
std::vector<ChallengeAd> KDEventsManager::_kdEventsAds;
KDEventNameLogo KDEventsManager::_KDEventsRunningEvent;
int KDEventsManager::_WordsCompletion = 0;
// Slot 0 comes from "draw" and slot 1 from "challenges" in the document's rewards.
int KDEventsManager::_kdEventReward[2] = {0, 0};
// A copy, not a reference into the list: setting completed here leaves the item in
// _KDEventChallengeItems unchanged, and parsing a new document does not disturb a challenge in
// play.
KDEventChallengeItem KDEventsManager::_KDEventsRunningChallenge;
std::map<int, KDEventChallengeItem_Drawing> KDEventsManager::_KDEventsRunningChallengeDrawingsMap;
// A key into the running drawings map, counted from 0. It also equals the number of drawings
// guessed before this one, which IsRunningDrawingUnpaid relies on.
int KDEventsManager::_KDEventsRunningChallengeDrawingIndex = 0;
// -1 means no event drawing is waiting for its words reward; TakeWordsReward puts it back to -1.
int KDEventsManager::_KDEvent_Drawing_ID = -1;

namespace {

// Every event challenge drawing may show an interstitial within this range of drawing numbers.
constexpr int kEventAdFirstDrawing = 0;
constexpr int kEventAdLastDrawing = 30;
constexpr int kInterstitialAd = 1;
// The timed mode's results show a completed event part.
constexpr int kWordsResultKind = 4;
// The longest time left the end time string shows.
constexpr long long kLongestRemaining = INT_MAX;

// RapidJSON asserts on a member lookup in a non-object, hence the test first. The result points
// into the document and is null when there is nothing to read.
const rapidjson::Value* EventMember(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Writes only on success, so the caller's value doubles as the default: a challenge without an
// "ID" keeps the 0 of a fresh item.
void EventInt(const rapidjson::Value& object, const char* key, int& value) {
    const rapidjson::Value* member = EventMember(object, key);
    if (member != nullptr && member->IsInt()) value = member->GetInt();
}

void EventString(const rapidjson::Value& object, const char* key, std::string& value) {
    const rapidjson::Value* member = EventMember(object, key);
    // The length is passed along so that text with an embedded zero character is copied whole.
    if (member != nullptr && member->IsString()) value.assign(member->GetString(), member->GetStringLength());
}

void EventNames(const rapidjson::Value& object, std::map<std::string, std::string>& names) {
    const rapidjson::Value* member = EventMember(object, "name_v2");
    if (member == nullptr || !member->IsObject()) return;
    for (const auto& entry : member->GetObject()) {
        // For a challenge, a locale skipped here is simply absent from the map, and NameFor falls
        // back to the plain name.
        if (!entry.value.IsString()) continue;
        names[std::string(entry.name.GetString(), entry.name.GetStringLength())] =
            std::string(entry.value.GetString(), entry.value.GetStringLength());
    }
}

void EventUnlock(const rapidjson::Value& challenge, KDEventChallengeItem& item) {
    const rapidjson::Value* unlock = EventMember(challenge, "unlock");
    if (unlock == nullptr || !unlock->IsObject()) return;
    EventInt(*unlock, "b", item.b);
    EventInt(*unlock, "c", item.c);
    EventInt(*unlock, "w", item.w);
    EventInt(*unlock, "bq", item.bq);
    EventInt(*unlock, "w2e", item.w2e);
}

// Numbers the drawings by array position, malformed elements included, so the keys run from 0
// without gaps and drawingCount matches the map's size. Three elements give keys 0, 1 and 2 and a
// count of 3. SetRunningChallenge depends on this when it checks an index against the count.
void EventDrawings(const rapidjson::Value& challenge, KDEventChallengeItem& item) {
    const rapidjson::Value* drawings = EventMember(challenge, "drawings");
    if (drawings == nullptr || !drawings->IsArray()) return;
    int number = 0;
    for (const rapidjson::Value& drawing : drawings->GetArray()) {
        KDEventChallengeItem_Drawing entry;
        EventString(drawing, "k", entry.key);
        EventString(drawing, "w", entry.word);
        EventInt(drawing, "c", entry.coins);
        // Keys arrive in ascending order, so the hint at the end lets the map append without a
        // search.
        item.drawings.emplace_hint(item.drawings.end(), number++, std::move(entry));
    }
    item.drawingCount = static_cast<int>(drawings->Size());
}

std::string EscapedIconSegment(const std::string& file) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string escaped;
    // The bytes must be unsigned: isalnum is undefined for negative values other than EOF, and the
    // shift below would index outside the digit table.
    for (const unsigned char c : file) {
        if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
            escaped += static_cast<char>(c);
            continue;
        }
        // Writes the byte as two hex digits, high half first: a space, 0x20, becomes %20, and a
        // two-byte UTF-8 letter becomes two such groups.
        escaped += '%';
        escaped += kHex[c >> 4];
        escaped += kHex[c & 15];
    }
    return escaped;
}

std::string EventIdText() {
    return std::to_string(KDEventsManager::_KDEventID);
}

}  // namespace

// --- The events document ---

void KDEventsManager::ParseKDEventsJson(const rapidjson::Value& value) {
    if (!value.IsObject()) return;
    EventInt(value, "ID", _KDEventID);
    // Cleared before the lookup, so a document without challenges leaves none of the previous ones
    // on offer.
    _KDEventChallengeItems.clear();
    _kdEventsAds.clear();
    if (const rapidjson::Value* challenges = EventMember(value, "challenges")) ParseChallenges(*challenges);
    // Emptied up front for the same reason: without an "event" object the file name stays empty
    // and GetEventIconURL returns no address.
    _KDEventsRunningEvent.name.clear();
    _KDEventsRunningEvent.filename.clear();
    if (const rapidjson::Value* event = EventMember(value, "event")) ParseEvent(*event);
    EventInt(value, "words_completion", _WordsCompletion);
    if (const rapidjson::Value* rewards = EventMember(value, "rewards")) ParseRewards(*rewards);
}

// Unlocks count by position, so a list whose ids are not 1, 2, 3 ... in order is refused whole.
void KDEventsManager::ParseChallenges(const rapidjson::Value& challenges) {
    if (!challenges.IsArray()) return;
    int expected = 1;
    for (const rapidjson::Value& challenge : challenges.GetArray()) {
        KDEventChallengeItem item;
        EventInt(challenge, "ID", item.id);
        // A missing or non-integer id reads as 0 and fails here too. With ids 1, 3 the second
        // element is compared with 2, and challenge 1, already stored, is dropped along with its
        // ad entry.
        if (item.id != expected++) {
            cocos2d::log("The event's challenges are not numbered 1 to %u in order; none is offered",
                         challenges.Size());
            _KDEventChallengeItems.clear();
            _kdEventsAds.clear();
            return;
        }
        int every = 0;
        const rapidjson::Value* ads = EventMember(challenge, "ads_e");
        // A challenge without an integer "ads_e" adds no entry, so the ads list can be shorter
        // than the challenge list and its positions need not match challenge ids.
        if (ads != nullptr && ads->IsInt()) {
            every = ads->GetInt();
            _kdEventsAds.push_back(
                ChallengeAd{every, kEventAdFirstDrawing, kEventAdLastDrawing, kInterstitialAd});
        }
        EventString(challenge, "name", item.name);
        EventNames(challenge, item.namesByLocale);
        EventUnlock(challenge, item);
        EventDrawings(challenge, item);
        // The item is moved into the list, so whatever is read from it must be read above this
        // line.
        _KDEventChallengeItems.push_back(std::move(item));
    }
}

void KDEventsManager::ParseEvent(const rapidjson::Value& event) {
    if (!event.IsObject()) return;
    EventString(event, "name", _KDEventsRunningEvent.name);
    EventString(event, "filename", _KDEventsRunningEvent.filename);
    // Asked for once now, so that the screens showing the icon find it cached.
    if (!_KDEventsRunningEvent.filename.empty())
        OnlineImageSprite::create()->loadImage(GetEventIconURL(), false);
    EventNames(event, _KDEventsRunningEvent.namesByLocale);
}

void KDEventsManager::ParseRewards(const rapidjson::Value& rewards) {
    if (!rewards.IsObject()) return;
    EventInt(rewards, "draw", _kdEventReward[0]);
    EventInt(rewards, "challenges", _kdEventReward[1]);
}

// The document names the icon file: it stays one segment of the icon folder's address, whatever it holds.
// Every screen showing the icon asks here, so each finds the copy the document's parse fetched.
std::string KDEventsManager::GetEventIconURL() {
    const std::string& file = _KDEventsRunningEvent.filename;
    // The escaping below leaves dots alone, so "." and ".." would survive it and act as path
    // steps; they are refused here, as are names holding a slash or backslash.
    if (file.empty() || file == "." || file == ".." || file.find_first_of("/\\") != std::string::npos)
        return "";
    // The folder depends on the device kind and the name is escaped last, so "my icon.png" ends as
    // "my%20icon.png".
    return GameSettings::GetStaticAkamaiEndpointBaseString() + "/events/icons/" +
           (DisplaySettings::isIPad ? "1536x2048" : "768x1024") + "/" + EscapedIconSegment(file);
}

KDQuestEventsData* KDEventsManager::GetKDQuestEventsData() {
    // The result can be null, and callers here treat that as no progress: queries answer false or
    // 0 and updates are dropped.
    return IncrementalFeatureManager::GetInstance()->FindLocalRecord<KDQuestEventsData>();
}

// --- Availability ---

void KDEventsManager::EnableEventIfRequirementsMet() {
    // The comparison is strict, so the event still counts as open at the very moment of its end
    // time. IsEventsEnabled uses the same bound, and the two should stay in step.
    if (YondelServer::GetNow() > GameConstants::GetQuestEndTime()) return;
    if (!GameConstants::IsQuestEnabledOnOS(GameSettings::GetOS())) return;
    const UserData* user = UserManager::GetInstance()->GetLocalUserData();
    // Either route is enough. With thresholds of 10 drawings and 5 guesses, a player with 3
    // drawings and 5 guesses qualifies, while 9 and 4 does not. Without a local user both tests
    // fail.
    const bool drewEnough = user != nullptr && static_cast<long long>(user->GetTurnCounter()) >=
                                                   GameConstants::GetMinDrawingsForQuestEnable_V2();
    if (!drewEnough && !IsEventGuessRequirementMet()) return;
    XTracker::GetTracker()->LogCount("flows", EventIdText().c_str(), "available", "", "", "", 0);
    EnableEvents();
}

bool KDEventsManager::IsEventGuessRequirementMet() {
    const UserData* user = UserManager::GetInstance()->GetLocalUserData();
    return user != nullptr && user->GetGuessCounter() >= GameConstants::GetMinGussesForQuestEnable_V2();
}

void KDEventsManager::EnableEvents() {
    if (_KDEventID == 0) return;
    // Only challenge 1 is opened here; IncrementProgressForEventChallenge opens each later one
    // when its predecessor is finished.
    if (KDQuestEventsData* record = GetKDQuestEventsData()) record->unlockAndInitChallengeData(_KDEventID, 1);
    // This reminder is withdrawn again by SetRunningChallenge or by the first counted guess,
    // whichever comes first.
    LocalNotificationManager::ScheduleKDEventNotStartedNotification();
    LocalNotificationManager::ScheduleKDEventNotCompletedNotification();
    // The event lives on the stack, so its address is good only until this method returns and
    // listeners must not keep it.
    ChallengeMenuUpdateEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}

bool KDEventsManager::IsEventsEnabled() {
    if (YondelServer::GetNow() > GameConstants::GetQuestEndTime()) return false;
    const KDQuestEventsData* record = GetKDQuestEventsData();
    // The record alone is not enough: an event unlocked earlier stays marked there, so the end
    // time above decides whether it still runs.
    return record != nullptr && record->IsEventEnabled(_KDEventID);
}

// --- Queries ---

std::string KDEventsManager::GetChallengeNameForId(int id) {
    for (const KDEventChallengeItem& item : _KDEventChallengeItems) {
        if (item.id == id) return item.NameFor(GameSettings::GetSelectedLocale());
    }
    // An unknown id yields empty text, which is also the case after a refused challenge list.
    return "";
}

std::string KDEventsManager::GetQuestEndTimeString() {
    // Computed in signed 64 bits, so an end already passed comes out negative and is caught by the
    // lower bound below.
    const long long remaining =
        GameConstants::GetQuestEndTime() - static_cast<long long>(YondelServer::GetNow());
    // Bounded before the narrowing cast: -50 becomes 1, 90 stays 90, and 3000000000 becomes
    // 2147483647, where a bare cast would give a wrong number.
    return StringFormatter::TimeToString(
        static_cast<int32_t>(remaining < 2 ? 1 : std::min(remaining, kLongestRemaining)));
}

bool KDEventsManager::IsChallengUnlocked(int id) {
    const KDQuestEventsData* record = GetKDQuestEventsData();
    return record != nullptr && record->IsUnlockedChallenge(_KDEventID, id);
}

bool KDEventsManager::IsChallengCompleted(int id) {
    const KDQuestEventsData* record = GetKDQuestEventsData();
    return record != nullptr && record->IsCompletedChallenge(_KDEventID, id);
}

int KDEventsManager::GetCompletedGuessCountForChallenge(int id) {
    const KDQuestEventsData* record = GetKDQuestEventsData();
    return record != nullptr ? record->GetChallengeDrawingsGuessed(_KDEventID, id) : 0;
}

bool KDEventsManager::IsEventTypeCompleted(const std::string& type) {
    const KDQuestEventsData* record = GetKDQuestEventsData();
    return record != nullptr && record->IsEventTypeCompleted(_KDEventID, type);
}

int KDEventsManager::GetWordsDrawnCount() {
    const KDQuestEventsData* record = GetKDQuestEventsData();
    return record != nullptr ? record->GetWordsDrawnCount(_KDEventID) : 0;
}

int KDEventsManager::GetExperimentalSurfacePosition(const std::string& where) {
    ExperimentManager* experiments = ExperimentManager::getInstance();
    if (where == "draw") return experiments->getExperimentValue(ExperimentManager::KD_EVENT_SURFACING_DRAW);
    if (where == "guess") return experiments->getExperimentValue(ExperimentManager::KD_EVENT_SURFACING_GUESS);
    // -1 tells the caller that the named place takes no part in the experiment; the two names are
    // matched exactly.
    return -1;
}

// --- Event words ---

std::vector<WordListItem> KDEventsManager::GetEventWordsToDraw() {
    // More than a query: EventWords also saves the chosen ids to the record as the words now
    // shown.
    return EventWords(false);
}

std::vector<WordListItem> KDEventsManager::RefreshWordsForNextSurfacing() {
    return EventWords(true);
}

std::vector<WordListItem> KDEventsManager::EventWords(bool refresh) {
    KDQuestEventsData* record = GetKDQuestEventsData();
    auto* words = Model::sharedModel()->get<WordListModel>(Model::WORD_LIST);
    // Both sources are needed; if either is missing, nothing is offered and the stored shown words
    // stay as they are.
    if (record == nullptr || words == nullptr) return {};
    const std::list<int> drawn = record->GetDrawnEventWordIds();
    const std::list<int> shown = record->GetCurrentlyShownEventWordIds();
    // Filled by getEventWordsForUser with the ids behind the words it returns.
    std::vector<int32_t> chosen;
    std::vector<WordListItem> offered =
        words->getEventWordsForUser(std::vector<int32_t>(drawn.begin(), drawn.end()),
                                    std::vector<int32_t>(shown.begin(), shown.end()), chosen, refresh);
    // Closes the loop between calls: the ids saved here come back as the shown words next time, so
    // the word list can tell what the player has in front of them. Dropping this line would leave
    // it working from a stale selection.
    record->updateCurrentlyShownWordIds(std::list<int>(chosen.begin(), chosen.end()));
    return offered;
}

void KDEventsManager::AddWordDrawn(int wordId) {
    // -1 stands for no event word, and such a drawing adds nothing to the count.
    if (wordId == -1) return;
    KDQuestEventsData* record = GetKDQuestEventsData();
    if (record == nullptr) return;
    record->AddWordToDrawnList(_KDEventID, wordId);
    // Read after the word was added, so it includes that word. The test is for equality: with a
    // goal of 5, the count of 5 completes the part, while 4 and 6 return here.
    if (record->GetWordsDrawnCount(_KDEventID) != _WordsCompletion) return;
    record->CompleteEventType(kWords);
}

// Only the drawing that brought the count to the goal pays: a later event word leaves the count past it.
int KDEventsManager::TakeWordsReward() {
    if (_KDEvent_Drawing_ID == -1 || !IsEventTypeCompleted(kWords)) return 0;
    // Cleared before the reward is worked out, so a repeated call for the same drawing stops at
    // the check above and gives 0.
    _KDEvent_Drawing_ID = -1;
    // With a goal of 5, the fifth word finds a count of 5 and pays; the sixth finds the part
    // completed but a count of 6, and gets 0.
    return GetWordsDrawnCount() == _WordsCompletion ? GetRewardForDrawings() : 0;
}

void KDEventsManager::PayWordsReward(int bombs) {
    // The bombs are credited first, with 0 coins, so a missing results model costs the player the
    // display and not the reward.
    CurrencyManager::GetInstance()->OnEventChallengeGuessed(0, bombs);
    auto* results = Model::sharedModel()->get<BlitzquizModel>(Model::BLITZQUIZ);
    if (results == nullptr) return;
    results->bombs = bombs;
    results->coins = 0;
    results->kind = kWordsResultKind;
    // Marks the results as coming from the words part and not from a challenge.
    results->fromChallenge = false;
}

// --- Challenge play ---

void KDEventsManager::SetRunningChallenge(const KDEventChallengeItem& item) {
    // Copies the item and its drawings, so the caller's item need not live on during play.
    _KDEventsRunningChallenge = item;
    _KDEventsRunningChallengeDrawingsMap = item.drawings;
    LocalNotificationManager::UnscheduleKDEventNotStartedNotification();
    KDQuestEventsData* record = GetKDQuestEventsData();
    // Asked first so that a challenge already under way is not initialised a second time. This
    // must come before the next drawing is looked up, because that lookup reads the challenge's
    // entry.
    if (record != nullptr && !record->IsUnlockedChallenge(_KDEventID, item.id))
        record->unlockAndInitChallengeData(_KDEventID, item.id);
    const int next = record != nullptr ? record->GetNextDrawingIDForChallenge(_KDEventID, item.id) : 0;
    // A position outside the drawings starts over at the first: with 10 drawings, 7 stays 7, while
    // 10 and -1 both become 0. A missing record also starts at 0.
    _KDEventsRunningChallengeDrawingIndex = next >= 0 && next < item.drawingCount ? next : 0;
}

void KDEventsManager::LoadNextDrawing() {
    // Uses find, since operator[] would insert an empty drawing for an unknown index. A missing
    // drawing is passed on as an empty key.
    const auto drawing = _KDEventsRunningChallengeDrawingsMap.find(_KDEventsRunningChallengeDrawingIndex);
    LoadDrawingWithKey(
        drawing != _KDEventsRunningChallengeDrawingsMap.end() ? drawing->second.key.c_str() : "", false);
}

void KDEventsManager::LoadDrawingWithKey(const char* key, bool prefetch) {
    // A null key is turned into empty text, so BlitzquizManager is not handed a null pointer from
    // here.
    BlitzquizManager::GetInstance()->LoadDrawingWithKey(key != nullptr ? key : "", prefetch);
}

std::string KDEventsManager::GetRunningDrawingKey(int number) {
    // The number is the drawing's position from 0, independent of the drawing now being played.
    const auto drawing = _KDEventsRunningChallengeDrawingsMap.find(number);
    return drawing == _KDEventsRunningChallengeDrawingsMap.end() ? "" : drawing->second.key;
}

int KDEventsManager::GetRunningDrawingCoins() {
    const auto drawing = _KDEventsRunningChallengeDrawingsMap.find(_KDEventsRunningChallengeDrawingIndex);
    // Gives 0 coins when the index has no drawing, as in a challenge with none.
    return drawing == _KDEventsRunningChallengeDrawingsMap.end() ? 0 : drawing->second.coins;
}

// Only the drawing after the last one counted pays: a second answer to the same board pays nothing.
bool KDEventsManager::IsRunningDrawingUnpaid() {
    const KDQuestEventsData* record = GetKDQuestEventsData();
    // Once the challenge is completed, replaying its drawings pays nothing, even where the index
    // was set back to 0.
    if (record == nullptr || _KDEventsRunningChallenge.completed) return false;
    // At index 3, a count of 3 means drawings 0 to 2 were counted and this one still pays.
    // Counting it raises the count to 4 and the test fails, so ask before calling
    // IncrementProgressForEventChallenge.
    return record->GetChallengeDrawingsGuessed(_KDEventID, _KDEventsRunningChallenge.id) ==
           _KDEventsRunningChallengeDrawingIndex;
}

// The first argument is ignored, and progress goes to the event in _KDEventID. The challenge id
// has to be that of the running challenge, because completion is judged by the running challenge's
// drawing count.
void KDEventsManager::IncrementProgressForEventChallenge(int, int challengeId, int coins) {
    LocalNotificationManager::UnscheduleKDEventNotStartedNotification();
    KDQuestEventsData* record = GetKDQuestEventsData();
    if (record == nullptr) return;
    record->IncrementProgressForEventChallenge(_KDEventID, challengeId, coins);
    // Read after the increment, so it includes the guess just made; the tracker and the completion
    // test both use this new count.
    const int next = record->GetChallengeDrawingsGuessed(_KDEventID, challengeId);
    XTracker::GetTracker()->LogCount("blitz_q_event", EventIdText().c_str(), "guess_success",
                                     std::to_string(next).c_str(), std::to_string(challengeId).c_str(), "",
                                     0);
    if (next != _KDEventsRunningChallenge.drawingCount) return;
    // Set on the running copy, which makes IsRunningDrawingUnpaid refuse further payment for this
    // challenge.
    _KDEventsRunningChallenge.completed = true;
    record->completeAndCloseChallenge(_KDEventID, challengeId);
    // Ids run from 1 without gaps, as ParseChallenges enforces, so the list's size is the last id.
    // With 5 challenges, finishing 3 opens 4, and finishing 5 goes on to the final reward.
    if (challengeId != static_cast<int>(_KDEventChallengeItems.size())) {
        record->unlockAndInitChallengeData(_KDEventID, challengeId + 1);
        return;
    }
    // Guessing the last challenge again after it was completed pays its bombs no second time.
    if (record->IsEventTypeCompleted(_KDEventID, kChallenges)) return;
    // Marked after the check above, which would otherwise always find it completed and skip the
    // payment.
    record->CompleteEventType(kChallenges);
    CurrencyManager::GetInstance()->OnEventChallengeGuessed(0, GetRewardForChallenges());
}

// Returns the static state to its starting values, as when no document has been read. The player's
// record is not touched, so progress saved under an event id is found again once a document brings
// that id back.
void KDEventsManager::Reset() {
    _KDEventID = 0;
    _KDEventChallengeItems.clear();
    _kdEventsAds.clear();
    _KDEventsRunningEvent = KDEventNameLogo();
    _WordsCompletion = 0;
    _kdEventReward[0] = _kdEventReward[1] = 0;
    _KDEventsRunningChallenge = KDEventChallengeItem();
    _KDEventsRunningChallengeDrawingsMap.clear();
    _KDEventsRunningChallengeDrawingIndex = 0;
    _KDEvent_Drawing_ID = -1;
}
