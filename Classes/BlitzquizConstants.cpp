/*
 * Collects one challenge's drawings and milestones, updating the public counts and reward sums on
 * each addition: drawings worth 5 and 10 leave a count of 2 and a total of 15.
 */
#include "BlitzquizConstants.h"

#include "LocalizedJsonStringInfo.h"

BlitzquizConstants::BlitzquizConstants() = default;
// Defined here, where LocalizedJsonStringInfo is a complete type, because unique_ptr needs that to
// delete it.
BlitzquizConstants::~BlitzquizConstants() = default;

void BlitzquizConstants::addChallengeDrawing(const ChallengeDrawing& drawing) {
    m_drawings.push_back(drawing);
    drawingCount = static_cast<int>(m_drawings.size());
    totalReward += static_cast<uint32_t>(drawing.reward);
}

void BlitzquizConstants::addChallengeBonusDrawing(const ChallengeDrawing& drawing) {
    m_bonusDrawings.push_back(drawing);
    bonusDrawingCount = static_cast<int>(m_bonusDrawings.size());
    totalBonusReward += static_cast<uint32_t>(drawing.reward);
}

void BlitzquizConstants::addChallengeMilestone(const std::string& id, const ChallengeMilestone& milestone,
                                               int drawingNumber) {
    milestonesById[id] = milestone;
    milestoneTargets.push_back(drawingNumber);
    // The count follows the targets, which keep the order of the calls, while the map is sorted by
    // id.
    milestoneCount = static_cast<uint32_t>(milestoneTargets.size());
}

void BlitzquizConstants::initializeChallengeName() {
    challengeName = std::make_unique<LocalizedJsonStringInfo>();
}

void BlitzquizConstants::initializeBlitzquizName() {
    blitzquizName = std::make_unique<LocalizedJsonStringInfo>();
}
