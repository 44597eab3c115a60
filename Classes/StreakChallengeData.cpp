/*
 * Reads and writes the streak record as JSON and guards its two per-milestone lists. Indexed
 * access goes through InRange, so an index outside a list writes nothing and reads as a default.
 * The lists start empty and must be padded by the Correct methods before a state or time can be
 * set. The start time has to be known before that padding, because it is copied into the new
 * entries.
 */
#include "StreakChallengeData.h"

#include "ExperimentManager.h"
#include "YondelServer.h"

namespace {

constexpr const char* kStartedTime = "StartedTime";
constexpr const char* kMaxStreak = "MaxStreak";
constexpr const char* kExperimentVariant = "ExperimentVariant";
constexpr const char* kRewardedState = "RewardedState";
constexpr const char* kMilestoneStartedTimes = "MilestoneStartedTimes";

// The pointer refers into the given object and is valid only as long as that object is unchanged.
const rapidjson::Value* StreakMember(const rapidjson::Value& object, const char* key) {
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

int StreakInt(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* member = StreakMember(object, key);
    // IsInt also refuses fractions such as 1.5 and numbers too large for an int; those give 0 as
    // well.
    return member != nullptr && member->IsInt() ? member->GetInt() : 0;
}

// A list present as an array is replaced by its whole-number elements; otherwise it stays.
void StreakIntList(const rapidjson::Value& object, const char* key, std::vector<int>& list) {
    const rapidjson::Value* member = StreakMember(object, key);
    if (member == nullptr || !member->IsArray()) return;
    list.clear();
    for (const rapidjson::Value& element : member->GetArray()) {
        if (element.IsInt()) list.push_back(element.GetInt());
    }
}

void StreakWriteList(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* key,
                     const std::vector<int>& list) {
    writer.Key(key);
    writer.StartArray();
    for (int value : list) writer.Int(value);
    writer.EndArray();
}

}  // namespace

bool StreakChallengeData::ReadFromObject(const rapidjson::Value& object) {
    // The numbers are reset before the type check, so a failed read leaves a record without valid
    // data.
    _startTime = 0;
    _maxStreak = 0;
    _variant = 0;
    if (!object.IsObject()) return false;
    _startTime = StreakInt(object, kStartedTime);
    const rapidjson::Value* streak = StreakMember(object, kMaxStreak);
    // A negative number is not a Uint and leaves the 0 set above.
    if (streak != nullptr && streak->IsUint()) _maxStreak = streak->GetUint();
    _variant = StreakInt(object, kExperimentVariant);
    StreakIntList(object, kRewardedState, _rewardStates);
    StreakIntList(object, kMilestoneStartedTimes, _milestoneStartTimes);
    return true;
}

// Writes only keys and values, so the caller must have opened the JSON object and must close it
// afterwards.
bool StreakChallengeData::WriteToJSON(rapidjson::Writer<rapidjson::StringBuffer>& writer) {
    writer.Key(kStartedTime);
    writer.Int(_startTime);
    writer.Key(kMaxStreak);
    writer.Uint(_maxStreak);
    writer.Key(kExperimentVariant);
    writer.Int(_variant);
    StreakWriteList(writer, kRewardedState, _rewardStates);
    StreakWriteList(writer, kMilestoneStartedTimes, _milestoneStartTimes);
    return true;
}

void StreakChallengeData::init() {
    // Both start and variant must be positive to stop here. A record whose variant came out as 0
    // is therefore started afresh by the next call, with a new time.
    if (HasValidData()) return;
    _startTime = static_cast<int>(YondelServer::GetNow());
    _maxStreak = 0;
    _variant = ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_STREAK_REWARD);
}

bool StreakChallengeData::IsRewarded(int index) const {
    // The list holds plain ints, so a stored value outside the enum, such as 2, counts as neither
    // rewarded nor pending.
    return InRange(_rewardStates, index) && _rewardStates[static_cast<size_t>(index)] == REWARDED;
}

bool StreakChallengeData::IsPendingReward(int index) const {
    return InRange(_rewardStates, index) && _rewardStates[static_cast<size_t>(index)] == PENDING;
}

void StreakChallengeData::SetRewardedState(int index, RewardedState state) {
    if (InRange(_rewardStates, index)) _rewardStates[static_cast<size_t>(index)] = state;
}

void StreakChallengeData::SetMilestoneStartedTime(int index, int time) {
    if (InRange(_milestoneStartTimes, index)) _milestoneStartTimes[static_cast<size_t>(index)] = time;
}

int StreakChallengeData::GetMilestoneStartedTime(int index) const {
    return InRange(_milestoneStartTimes, index) ? _milestoneStartTimes[static_cast<size_t>(index)]
                                                : _startTime;
}

// With one state stored and a count of 3, two NONE entries are added. The size is cast to int so
// that a negative count adds nothing.
void StreakChallengeData::CorrectRewardStates(int count) {
    while (static_cast<int>(_rewardStates.size()) < count) _rewardStates.push_back(NONE);
}

// With a start time of 1000 and a count of 3, an empty list becomes 1000, 1000, 1000; times
// already stored are kept.
void StreakChallengeData::CorrectMilestoneStartedTimes(int count) {
    while (static_cast<int>(_milestoneStartTimes.size()) < count) _milestoneStartTimes.push_back(_startTime);
}
