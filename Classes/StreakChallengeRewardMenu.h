#pragma once

#include <functional>
#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// The card that celebrates a reached streak milestone: every pending reward is granted when the card
// is built, then the milestone's star, the row of milestone boxes and one button that only closes the
// card (as does the back key).
class StreakChallengeRewardMenu : public cocos2d::Layer, public IMenuCallback {
public:
    // The streak challenge's figures. An empty call asks the streak challenge manager.
    struct Links {
        std::function<int()> currentMilestoneIndex;
        std::function<int()> grantAllPendingRewards;
        std::function<int()> milestoneCount;
        std::function<int(int index)> milestoneRewardAmount;
        std::function<int(int index)> milestoneTarget;
    };
    static Links& GetLinks();
    // The figures through the links, else from the manager.
    static int CurrentMilestoneIndex();
    static int MilestoneCount();
    static int MilestoneRewardAmount(int index);
    static int MilestoneTarget(int index);

    static constexpr const char* kPopupName = "popup";
    static constexpr const char* kButtonName = "collectReward";

    static StreakChallengeRewardMenu* create();
    ~StreakChallengeRewardMenu() override;

    bool init() override;
    void OnContinueButtonClicked(cocos2d::Ref* sender);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

private:
    StreakChallengeRewardMenu() = default;
    static float FittingScale(const cocos2d::Node* card);
    void addContinueButton(int milestoneIndex);

    std::unique_ptr<Popup> popup;
    bool closing = false;
};
