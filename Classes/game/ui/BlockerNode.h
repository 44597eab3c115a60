#pragma once

#include <string>

#include "2d/LayerColor.h"

namespace cocos2d {
class Sprite;
class Touch;
class Event;
}  // namespace cocos2d

// A transparent full-window layer that a board puts over itself while it must not be used. It shows
// an image stretched over the view; while it is in the running scene it claims and swallows every
// touch and posts "GameboardNotification_BlockerClicked" when a touch ends or is cancelled.
class BlockerNode : public cocos2d::LayerColor {
public:
    static constexpr const char* kClickedNotification = "GameboardNotification_BlockerClicked";

    // The size and the number are accepted and not used. A frame missing from the bundle is stood in for
    // by the shared placeholder. Null when the blocker cannot be built.
    static BlockerNode* create(const std::string& frameName, const cocos2d::Size& size, int unused);

    bool initWithSizeAndImage(const std::string& frameName, const cocos2d::Size& size, int unused);
    bool init() override;
    void showBackground(bool show);

    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event) override;

    cocos2d::Sprite* getBackgroundSprite() const { return backgroundSprite; }

protected:
    BlockerNode() = default;

private:
    cocos2d::Sprite* backgroundSprite = nullptr;
};
