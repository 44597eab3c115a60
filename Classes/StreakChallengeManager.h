#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameData;
class LogoutEvent;
class StreakChallengeData;

// The streak challenge of a new player: reach a series of streak targets in his games, each within its
// own window, and collect a coin or bomb reward for each. Decides whether a challenge runs for the
// logged-in player, starts it, follows the best streak over his games, marks a reached milestone
// pending, grants collected rewards and plans the running milestone's reminder. The state lives in the
// player's feature blob record, asked for at each use; before login a detached record stands in.
// Main thread only; lives from the first GetInstance(true) to the next logout.
class StreakChallengeManager {
public:
    static constexpr unsigned kNoTarget = 999999;

    // Null without a manager unless create is true.
    static StreakChallengeManager* GetInstance(bool create);
    ~StreakChallengeManager();
    StreakChallengeManager(const StreakChallengeManager&) = delete;
    StreakChallengeManager& operator=(const StreakChallengeManager&) = delete;

    void OnLogOut(LogoutEvent* event);
    // Forgets the configuration and destroys the manager.
    void Clear();

    // May start the challenge, raise the best streak and mark the running milestone pending.
    bool IsChallengeActive();
    void InitChallenge();
    void InitFromConfig();
    void InitFromConfigDefault();
    void ComputeCurrentMilestoneIndex();
    void CorrectCurrentRewardState();
    void UpdateCurrentProgress();

    // The longest current streak over the active regular and random games.
    static unsigned GetMaxStreak();
    unsigned GetCurrentProgress(bool update);
    bool IsPendingReward();
    bool IsRewarded(int index);
    bool IsFinished();
    bool IsExpiredMilestone(int index);

    int GetCurrentMilestoneIndex() const { return _currentIndex; }
    int GetNoOfMilestones() const { return static_cast<int>(_targets.size()); }
    int GetMilestoneTarget(int index) const;
    int GetCurrentMilestoneTarget() const;
    int GetLastMilestoneTarget() const;
    int GetMilestoneDurationInSeconds(int index) const;
    int GetMilestoneRemainingTimeInSeconds(int index);
    int GetCurrentMilestoneRemainingTimeInSeconds();
    int GetMilestoneRewardAmount(int index) const;
    int GetCurrentMilestoneRewardAmount() const;

    // Collects every pending reward up to the running milestone; the coins plus bombs granted.
    int GrantAllPendingRewards();
    void FinishMilestone(int index);

    // The your-turn game with the longest streak (a random one only when strictly longer), and opening it.
    static GameData* GetGameDataWithMaxStreak();
    static void StartGameWithMaxStreak();

private:
    StreakChallengeManager() = default;
    void Init();
    // The logged-in player's record, or the detached one before login.
    StreakChallengeData* Record();
    static void SaveRecord();
    bool InRange(int index) const { return index >= 0 && index < GetNoOfMilestones(); }
    void ReportStatus(bool active);
    void ReportStep(const char* kingdom, int milestone);

    bool _statusReported = false;
    bool _configLoaded = false;
    int _currentIndex = -1;
    std::vector<uint32_t> _targets;
    std::vector<std::string> _durations;
    std::vector<std::string> _rewards;
    std::unique_ptr<StreakChallengeData> _detachedRecord;
};
