#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LocalizedJsonStringInfo;

// One drawing of a timed-mode challenge: a stored drawing track of another player with its coin reward
// and an optional drawing mode, which is kept but not played.
struct ChallengeDrawing {
    std::string key;
    std::string userName;
    std::string modeType;
    int reward = 0;
    // 1-based number in its list, set when the drawing becomes the one shown.
    int drawingNumber = 0;
    int drawTime = 0;
    int pingInterval = 0;
    int endTimeSeconds = 0;
    int hideTime = 0;
    int eraseCount = 0;
    uint64_t userId = 0;
    bool hideSkipButton = false;
};

// Bombs granted when the drawing numbered drawingComp is solved.
struct ChallengeMilestone {
    int drawingComp = 0;
    int rewardId = 0;
    int quantity = 0;
};

// When an ad shows between drawings of a range: every every-th drawing after the range's first.
struct ChallengeAd {
    int every = 0;
    int rangeStart = 0;
    int rangeEnd = 0;
    int adType = 0;
};

struct ChallengeEntryRestriction {
    bool enabled = false;
    int active_games = 0;
    int inital_free_guesses = 0;
};

struct ChallengeNewsTray {
    bool enabled = false;
    int autoClose = 0;
    int remainingOpens = 0;
    std::string url;
    std::string cmd;
};

// One weekly challenge: its period, leaderboard ids, drawings, bonus drawings and milestones.
class BlitzquizConstants {
public:
    BlitzquizConstants();
    ~BlitzquizConstants();
    BlitzquizConstants(const BlitzquizConstants&) = delete;
    BlitzquizConstants& operator=(const BlitzquizConstants&) = delete;

    void addChallengeDrawing(const ChallengeDrawing& drawing);
    void addChallengeBonusDrawing(const ChallengeDrawing& drawing);
    void addChallengeMilestone(const std::string& id, const ChallengeMilestone& milestone, int drawingNumber);
    // Callers pass an index below the count.
    ChallengeDrawing getChallengeDrawing(int index) const { return m_drawings[static_cast<size_t>(index)]; }
    ChallengeDrawing getChallengeBonusDrawing(int index) const {
        return m_bonusDrawings[static_cast<size_t>(index)];
    }
    const std::vector<ChallengeDrawing>& drawings() const { return m_drawings; }
    const std::vector<ChallengeDrawing>& bonusDrawings() const { return m_bonusDrawings; }
    void initializeChallengeName();
    void initializeBlitzquizName();

    uint32_t startTime = 0;
    uint32_t endTime = 0;
    int drawingCount = 0;
    int bonusDrawingCount = 0;
    uint32_t totalReward = 0;
    uint32_t totalBonusReward = 0;
    uint32_t milestoneCount = 0;
    bool timedChallenge = false;
    int currentCid = 0;
    int previousCid = 0;
    int monthCid = 0;
    std::map<std::string, ChallengeMilestone> milestonesById;
    std::unique_ptr<LocalizedJsonStringInfo> challengeName;
    std::unique_ptr<LocalizedJsonStringInfo> blitzquizName;
    std::vector<int> milestoneTargets;

private:
    std::vector<ChallengeDrawing> m_drawings;
    std::vector<ChallengeDrawing> m_bonusDrawings;
};
