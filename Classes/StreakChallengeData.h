#pragma once

#include <vector>

#include "IFeatureData.h"

// The player's streak challenge in the per-user feature blob: when it started, under which variant of
// its experiment, the best streak seen since, and per milestone its reward state and the time its
// window opened. Once it holds a start and a variant the challenge never starts again for the player.
class StreakChallengeData : public IFeatureData {
public:
    static constexpr const char* kFeatureId = "StreakChallengeData";

    enum RewardedState { NONE = 0, PENDING = 1, REWARDED = 3 };

    StreakChallengeData() = default;
    ~StreakChallengeData() override = default;

    // Members of the wrong kind count as missing: numbers fall back to 0, lists keep what they held.
    bool ReadFromObject(const rapidjson::Value& object) override;
    bool WriteToJSON(rapidjson::Writer<rapidjson::StringBuffer>& writer) override;

    // Starts the challenge now under the player's variant unless it already started; without a variant
    // yet the record stays without valid data.
    void init();
    bool HasValidData() const { return _startTime > 0 && _variant > 0; }

    int GetStartTime() const { return _startTime; }
    unsigned GetMaxStreak() const { return _maxStreak; }
    void SetMaxStreak(unsigned streak) { _maxStreak = streak; }
    int GetExperimentVariant() const { return _variant; }

    bool IsRewarded(int index) const;
    bool IsPendingReward(int index) const;
    // Out of range indexes change nothing.
    void SetRewardedState(int index, RewardedState state);
    void SetMilestoneStartedTime(int index, int time);
    // The challenge's start for an index out of range.
    int GetMilestoneStartedTime(int index) const;
    // Pad the lists to at least count entries (no state; the challenge's start); never shorten them.
    void CorrectRewardStates(int count);
    void CorrectMilestoneStartedTimes(int count);

    const std::vector<int>& GetRewardStates() const { return _rewardStates; }

private:
    bool InRange(const std::vector<int>& list, int index) const {
        return index >= 0 && static_cast<size_t>(index) < list.size();
    }

    int _startTime = 0;
    unsigned _maxStreak = 0;
    int _variant = 0;
    std::vector<int> _rewardStates;
    std::vector<int> _milestoneStartTimes;
};
