/*
 * Holds the special-event progress in memory, turns it to and from JSON and has the feature
 * manager store it after a change. Setters that take an event id go through SetEventId, which
 * drops the words and part flags when the id differs. Challenge attributes sit in nested maps
 * keyed by event id and challenge id, so other events' tables stay in memory, but only the table
 * of the record's own event is written. Queries about an unknown event or challenge answer zero or
 * false.
 */
#include "KDQuestEventsData.h"

#include <climits>

#include "IncrementalFeatureManager.h"
#include "KDEventsManager.h"
#include "LocalNotificationManager.h"
#include "XTracker.h"

namespace {

// These names are the keys of the stored JSON, and the challenge ones also key the attribute maps
// in memory. Renaming one would leave progress already saved under the old name unread.
constexpr const char* kQuestEventId = "EventID";
constexpr const char* kQuestDrawn = "DrawnV2";
constexpr const char* kQuestDisplayed = "DisplayedV2";
constexpr const char* kQuestReward = "Reward";
constexpr const char* kQuestCompletion = "Completion";
constexpr const char* kQuestUnlocked = "Unlocked";
constexpr const char* kQuestCompleted = "Completed";
constexpr const char* kQuestGuessed = "DrawingsGuessed";
constexpr const char* kQuestCoins = "CoinsEarned";

// Null stands for both a value that is not an object and a missing key, so callers need one test.
// The pointer leads into the parsed document and must not be kept beyond it.
const rapidjson::Value* QuestMember(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// A list present as an array is replaced by its whole-number elements; otherwise it stays.
void QuestIntList(const rapidjson::Value& object, const char* key, std::list<int>& list) {
    const rapidjson::Value* member = QuestMember(object, key);
    if (member == nullptr || !member->IsArray()) return;
    list.clear();
    for (const rapidjson::Value& element : member->GetArray()) {
        // [3, "x", 5] gives 3 and 5. An empty array empties the list, unlike a missing one.
        if (element.IsInt()) list.push_back(element.GetInt());
    }
}

void QuestWriteList(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* key,
                    const std::list<int>& list) {
    writer.Key(key);
    writer.StartArray();
    for (int value : list) writer.Int(value);
    writer.EndArray();
}

// A flag from a whole number (not 0 is set) or a boolean; another kind leaves it absent.
void QuestReadFlag(const rapidjson::Value& object, const char* key,
                   KDQuestEventsData::Attributes& attributes) {
    const rapidjson::Value* member = QuestMember(object, key);
    if (member == nullptr) return;
    if (member->IsBool()) attributes[key] = member->GetBool() ? 1 : 0;
    // Any nonzero number is stored as 1 because the queries compare with exactly 1: a 7 kept as it
    // is would read as not unlocked.
    if (member->IsInt()) attributes[key] = member->GetInt() != 0 ? 1 : 0;
}

// A missing or unsuitable count adds no attribute, and Attribute then answers 0 for it.
void QuestReadCount(const rapidjson::Value& object, const char* key,
                    KDQuestEventsData::Attributes& attributes) {
    const rapidjson::Value* member = QuestMember(object, key);
    if (member != nullptr && member->IsInt()) attributes[key] = member->GetInt();
}

// Counts stop at the largest int rather than wrapping.
int QuestAdd(int a, int b) {
    // The sum is formed in the wider type, so it cannot overflow before it is compared: INT_MAX
    // plus 1 gives INT_MAX.
    const long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

// Decides which attributes are written as booleans; the others go out as numbers. QuestReadFlag
// takes either form back.
bool QuestIsFlag(const std::string& name) {
    return name == kQuestCompleted || name == kQuestUnlocked;
}

}  // namespace

bool KDQuestEventsData::ReadFromObject(const rapidjson::Value& object) {
    if (!object.IsObject()) return false;
    // The id is read before the rest because ReadChallenges files its table under _eventId and the
    // part flags are checked against it. Without a usable id the record keeps the one it has.
    const rapidjson::Value* eventId = QuestMember(object, kQuestEventId);
    if (eventId != nullptr && eventId->IsInt()) _eventId = eventId->GetInt();
    if (const rapidjson::Value* words = QuestMember(object, KDQuestEventsData::kWords)) ReadWords(*words);
    if (const rapidjson::Value* challenges = QuestMember(object, KDQuestEventsData::kChallenges))
        ReadChallenges(*challenges);
    // The part flags belong to the event being run; another event's flags would complete it unplayed.
    _completion.clear();
    // With a record of event 4 while event 5 is running, the flags are skipped and both parts
    // count as not completed.
    const rapidjson::Value* completion = QuestMember(object, kQuestCompletion);
    if (completion != nullptr && _eventId == KDEventsManager::_KDEventID) ReadCompletion(*completion);
    return true;
}

void KDQuestEventsData::ReadWords(const rapidjson::Value& words) {
    QuestIntList(words, kQuestDrawn, _drawnWordIds);
    QuestIntList(words, kQuestDisplayed, _shownWordIds);
}

// A blob read again (after another device stored it) stands for the whole table of its event.
void KDQuestEventsData::ReadChallenges(const rapidjson::Value& challenges) {
    if (!challenges.IsObject()) return;
    // Only this event's table is emptied, so a challenge absent from the blob disappears while
    // other events keep theirs. A value that is not an object has already returned and changes
    // nothing.
    ChallengeTable& table = _challenges[std::to_string(_eventId)];
    table.clear();
    for (const auto& member : challenges.GetObject()) {
        // The check comes before the table is indexed, since indexing would create an empty entry
        // for the skipped member.
        if (!member.value.IsObject()) continue;
        Attributes& attributes = table[std::string(member.name.GetString(), member.name.GetStringLength())];
        QuestReadFlag(member.value, kQuestUnlocked, attributes);
        QuestReadFlag(member.value, kQuestCompleted, attributes);
        QuestReadCount(member.value, kQuestCoins, attributes);
        QuestReadCount(member.value, kQuestGuessed, attributes);
    }
}

void KDQuestEventsData::ReadCompletion(const rapidjson::Value& completion) {
    // Only the two known parts are taken over, and only as booleans; other names in the blob are
    // dropped.
    for (const char* type : {kWords, kChallenges}) {
        const rapidjson::Value* flag = QuestMember(completion, type);
        if (flag != nullptr && flag->IsBool()) _completion[type] = flag->GetBool();
    }
}

// Writes members without the enclosing braces, so the caller must have an object open on the
// writer and close it afterwards.
bool KDQuestEventsData::WriteToJSON(rapidjson::Writer<rapidjson::StringBuffer>& writer) {
    // A record not yet tied to an event, with id -1, is labelled with the running event's id;
    // _eventId itself stays -1.
    const int eventId = _eventId == -1 ? KDEventsManager::_KDEventID : _eventId;
    writer.Key(kQuestEventId);
    writer.Int(eventId);
    WriteWords(writer);
    WriteChallenges(writer, _eventId);
    writer.Key(kQuestReward);
    writer.StartObject();
    writer.Key(kWords);
    writer.String(kChallenges);
    writer.EndObject();
    writer.Key(kQuestCompletion);
    writer.StartObject();
    for (const auto& [type, done] : _completion) {
        writer.Key(type.c_str(), static_cast<rapidjson::SizeType>(type.size()));
        writer.Bool(done);
    }
    writer.EndObject();
    return true;
}

void KDQuestEventsData::WriteWords(rapidjson::Writer<rapidjson::StringBuffer>& writer) const {
    writer.Key(kWords);
    writer.StartObject();
    QuestWriteList(writer, kQuestDrawn, _drawnWordIds);
    QuestWriteList(writer, kQuestDisplayed, _shownWordIds);
    writer.EndObject();
}

void KDQuestEventsData::WriteChallenges(rapidjson::Writer<rapidjson::StringBuffer>& writer,
                                        int eventId) const {
    writer.Key(kChallenges);
    writer.StartObject();
    // An event without a table still yields an empty "Challenges" object rather than a missing
    // key.
    const auto table = _challenges.find(std::to_string(eventId));
    if (table != _challenges.end()) {
        for (const auto& [id, attributes] : table->second) {
            writer.Key(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
            writer.StartObject();
            for (const auto& [name, value] : attributes) {
                writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
                // A Completed of 1 is written as true, while a DrawingsGuessed of 3 stays 3.
                if (QuestIsFlag(name)) {
                    writer.Bool(value != 0);
                } else {
                    writer.Int(value);
                }
            }
            writer.EndObject();
        }
    }
    writer.EndObject();
}

const KDQuestEventsData::Attributes* KDQuestEventsData::FindChallenge(int eventId, int challengeId) const {
    // Looks up with find, since indexing the maps would add empty entries on a mere query. The
    // result points into the table and becomes invalid when ReadChallenges clears it.
    const auto table = _challenges.find(std::to_string(eventId));
    if (table == _challenges.end()) return nullptr;
    const auto challenge = table->second.find(std::to_string(challengeId));
    return challenge == table->second.end() ? nullptr : &challenge->second;
}

// A missing event, challenge or attribute all read as 0, which the callers turn into a zero count
// or a false flag.
int KDQuestEventsData::Attribute(int eventId, int challengeId, const char* name) const {
    const Attributes* attributes = FindChallenge(eventId, challengeId);
    if (attributes == nullptr) return 0;
    const auto found = attributes->find(name);
    return found == attributes->end() ? 0 : found->second;
}

int KDQuestEventsData::GetChallengeDrawingsGuessed(int eventId, int challengeId) const {
    return Attribute(eventId, challengeId, kQuestGuessed);
}

// The guessed count doubles as the next drawing's id: 0 before the first guess, 3 after three.
int KDQuestEventsData::GetNextDrawingIDForChallenge(int eventId, int challengeId) const {
    return GetChallengeDrawingsGuessed(eventId, challengeId);
}

bool KDQuestEventsData::IsUnlockedChallenge(int eventId, int challengeId) const {
    return Attribute(eventId, challengeId, kQuestUnlocked) == 1;
}

bool KDQuestEventsData::IsCompletedChallenge(int eventId, int challengeId) const {
    return Attribute(eventId, challengeId, kQuestCompleted) == 1;
}

void KDQuestEventsData::SetEventId(int eventId) {
    // Setting the same id again must keep the progress, as the setters call this on each change.
    // The challenge tables need no clearing because they are kept per event. Saving is left to the
    // caller.
    if (eventId == _eventId) return;
    _eventId = eventId;
    _drawnWordIds.clear();
    _shownWordIds.clear();
    _completion.clear();
}

void KDQuestEventsData::IncrementProgressForEventChallenge(int eventId, int challengeId, int coins) {
    SetEventId(eventId);
    // Indexing creates a missing challenge with its counts at 0. From 2 guesses and 10 coins, a
    // call with 5 coins gives 3 and 15.
    Attributes& attributes = _challenges[std::to_string(eventId)][std::to_string(challengeId)];
    attributes[kQuestGuessed] = QuestAdd(attributes[kQuestGuessed], 1);
    attributes[kQuestCoins] = QuestAdd(attributes[kQuestCoins], coins);
    // Each counted guess resets the completed flag, so a challenge must be marked completed after
    // its last guess is counted, not before.
    attributes[kQuestCompleted] = 0;
    Save();
}

void KDQuestEventsData::unlockAndInitChallengeData(int eventId, int challengeId) {
    // Both conditions are needed: a challenge unlocked under another event's id must still go on,
    // so that the record switches to that event.
    if (IsUnlockedChallenge(eventId, challengeId) && eventId == _eventId) return;
    SetEventId(eventId);
    Attributes& attributes = _challenges[std::to_string(eventId)][std::to_string(challengeId)];
    // Drawings already guessed stay counted: they were paid for.
    attributes.try_emplace(kQuestGuessed, 0);
    // try_emplace adds the zero only where the key is missing, so 40 coins already earned stay 40
    // and a completed challenge stays completed.
    attributes.try_emplace(kQuestCoins, 0);
    attributes.try_emplace(kQuestCompleted, 0);
    attributes[kQuestUnlocked] = 1;
    Save();
}

void KDQuestEventsData::completeAndCloseChallenge(int eventId, int challengeId) {
    const auto table = _challenges.find(std::to_string(_eventId));
    if (table != _challenges.end()) {
        const auto challenge = table->second.find(std::to_string(challengeId));
        if (challenge != table->second.end()) {
            const auto completed = challenge->second.find(kQuestCompleted);
            if (completed != challenge->second.end()) completed->second = 1;
            XTracker::GetTracker()->LogCount("blitz_q_event", std::to_string(_eventId).c_str(), "completed",
                                             "", std::to_string(challengeId).c_str(), "", 0);
        }
    }
    SetEventId(eventId);
    Save();
}

void KDQuestEventsData::CompleteEventType(const std::string& type) {
    _completion[type] = true;
    const std::string eventId = std::to_string(KDEventsManager::_KDEventID);
    if (type == kWords)
        XTracker::GetTracker()->LogCount("draw_event", eventId.c_str(), "event_completed", "", "", "", 0);
    if (type == kChallenges)
        XTracker::GetTracker()->LogCount("blitz_q_event", eventId.c_str(), "event_completed", "", "", "", 0);
    // The new flag is already set here, so whichever part finishes second cancels the reminder.
    // Passing _eventId makes the id test in IsEventTypeCompleted hold, leaving the flags to
    // decide.
    if (IsEventTypeCompleted(_eventId, kWords) && IsEventTypeCompleted(_eventId, kChallenges))
        LocalNotificationManager::UnscheduleKDEventNotCompletedNotification();
    Save();
}

bool KDQuestEventsData::IsEventTypeCompleted(int eventId, const std::string& type) const {
    // The flags carry no event id of their own, so a question about another event must be answered
    // with false.
    if (eventId != _eventId) return false;
    const auto found = _completion.find(type);
    return found != _completion.end() && found->second;
}

void KDQuestEventsData::AddWordToDrawnList(int eventId, int wordId) {
    // This must come before the word is added: a change of event clears the list and would wipe
    // the new word. Repeated ids are kept, so a word added twice counts twice.
    SetEventId(eventId);
    _drawnWordIds.push_back(wordId);
    Save();
}

int KDQuestEventsData::GetWordsDrawnCount(int eventId) const {
    return eventId == _eventId ? static_cast<int>(_drawnWordIds.size()) : 0;
}

void KDQuestEventsData::updateCurrentlyShownWordIds(const std::list<int>& ids) {
    // The offered words replace the earlier ones and belong to whichever event the record holds
    // now, as no id is passed.
    _shownWordIds = ids;
    Save();
}

void KDQuestEventsData::Save() {
    IncrementalFeatureManager::GetInstance()->SaveLocalFeature();
}
