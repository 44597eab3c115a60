#pragma once

#include <string>
#include <vector>

#include "game/ui/FragmentedProgressBar.h"

namespace cocos2d {
class Label;
}

// The milestone bar of the turn-off-ads screen: one arrow per friend still to join, ending in a
// rectangle that turns green when the milestone is complete, with a small icon and text over each
// fragment (the coins of that position, the turn-off-ads title on the last).
class NoAdsProgressBar : public FragmentedProgressBar {
public:
    static NoAdsProgressBar* create(const std::string& emptyFrame, const std::string& filledFrame,
                                    const cocos2d::Rect& emptyInsets, const cocos2d::Rect& filledInsets,
                                    const cocos2d::Color3B& emptyColour, const cocos2d::Color3B& filledColour,
                                    float spacing);

    bool init(const std::string& emptyFrame, const std::string& filledFrame, const cocos2d::Rect& emptyInsets,
              const cocos2d::Rect& filledInsets, const cocos2d::Color3B& emptyColour,
              const cocos2d::Color3B& filledColour, float spacing) override;
    void setProgressBarSize(const cocos2d::Size& size) override;
    void UpdateLayout() override;
    void OnFragmentCountChanged(unsigned int oldTotal, unsigned int newTotal) override;
    void OnProgressChanged(unsigned int oldCurrent, unsigned int newCurrent) override;

    // Ignored for an index at or above the total.
    virtual void setRewardIconAndText(unsigned int index, const std::string& icon, const std::string& text);
    virtual void UpdateRewardIconsLayout();

    // The reward node of a fragment (icon first, label second); null when none was set.
    cocos2d::Node* GetRewardNode(unsigned int index) const;
    cocos2d::Node* GetRewardLayer() const { return _rewardLayer; }
    cocos2d::ui::Scale9Sprite* GetFragment(unsigned int index) const;

private:
    static cocos2d::Node* CreateRewardIconAndTextNode(const std::string& icon, const std::string& text);
    void UpdateLastFragmentTexture(unsigned int previous);

    cocos2d::Node* _rewardLayer = nullptr;
    std::vector<cocos2d::Node*> _rewardNodes;
};
