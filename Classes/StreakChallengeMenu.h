#pragma once

#include <vector>

#include "2d/Menu.h"
#include "game/ui/IMenuCallback.h"
#include "game/ui/MenuPopup.h"
#include "math/Size.h"

namespace cocos2d {
class Label;
class Layer;
class Node;
class Ref;
}  // namespace cocos2d
class CustomButton;
class ProgressBarV2;
class StreakChallengeIcon;

// The streak challenge's row on the main screen: the icon with the running milestone's reward, the
// title, the best streak against the running target as text and bar, and either the time left in the
// milestone or, when a reward waits, a collect button. Its shape (with or without the button) is fixed
// when it is built; the owner rebuilds it when RequireMajorRefresh says the shape no longer fits. The
// owner deletes it; its list leaves the screen with it.
class StreakChallengeMenu : public MenuPopup, public IMenuCallback {
public:
    // The running scene's child that the collect button opens and closes.
    static constexpr int kRewardMenuTag = 10;
    static constexpr int kRewardMenuZOrder = 15;

    static StreakChallengeMenu* create(cocos2d::Layer* parent, IMenuCallback* callback);
    ~StreakChallengeMenu() override;

    bool init() override;
    using cocos2d::Node::setPositionX;
    using cocos2d::Node::setPositionY;
    void setPositionY(float y) override;
    void setPositionX(float x) override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    void TextRefresh();
    bool RequireMajorRefresh();
    const cocos2d::Size& getContentSize() const override;
    void OnCollectRewardButtonClicked(cocos2d::Ref* sender);
    void CreateProgressbar(int current, int target, const std::vector<int>& milestones,
                           const cocos2d::Color4B& colour);

    CustomButton* getCollectButton() const { return m_collectButton; }
    cocos2d::Label* getProgressLabel() const { return m_progressLabel; }
    cocos2d::Label* getTimeLabel() const { return m_timeLabel; }
    StreakChallengeIcon* getIcon() const { return m_icon; }
    int getRowTag() const { return m_rowTag; }

private:
    explicit StreakChallengeMenu(cocos2d::Layer* parent);
    void InitMenu();
    void layOut();

    ProgressBarV2* m_progressBar = nullptr;
    cocos2d::Node* m_content = nullptr;
    StreakChallengeIcon* m_icon = nullptr;
    CustomButton* m_collectButton = nullptr;
    cocos2d::Label* m_titleLabel = nullptr;
    cocos2d::Label* m_progressLabel = nullptr;
    cocos2d::Label* m_timeLabel = nullptr;
    cocos2d::Size m_edgeSize;
    cocos2d::Size m_size;
    int m_rowTag = -1;
};
