#pragma once

#include "2d/Layer.h"

namespace cocos2d {
class Label;
class Sprite;
}  // namespace cocos2d

// The header a pulled games list shows above its content: an arrow that turns when the pull is far
// enough, a spinner while the refresh runs, and a line of text.
class RefreshMenu : public cocos2d::Layer {
public:
    static constexpr float kSpinnerTurnSeconds = 0.8f;

    static RefreshMenu* create();
    bool init() override;

    // Each turns the arrow only from the other direction, so repeated calls turn it once.
    void RotateArrowUp();
    void RotateArrowDown();
    void ShowArrow();
    void HideArrow();
    void ShowSpinner();
    void HideSpinner();
    void SetText(const char* text);

    cocos2d::Sprite* getArrow() const { return arrow; }
    cocos2d::Sprite* getSpinner() const { return spinner; }
    cocos2d::Label* getTextLabel() const { return textLabel; }

protected:
    cocos2d::Sprite* background = nullptr;
    cocos2d::Sprite* arrow = nullptr;
    cocos2d::Sprite* spinner = nullptr;
    cocos2d::Label* textLabel = nullptr;
    int arrowRotation = 0;  // 0 pointing down, 180 turned up
};
