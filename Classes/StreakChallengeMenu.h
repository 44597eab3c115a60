#pragma once

#include "math/Size.h"

namespace cocos2d {
class Layer;
}
class IMenuCallback;

// Stand-in for the streak-challenge row of the main screen until the streak challenge is built. Not
// a node itself: the caller owns it (it is not autoreleased) and shows its layer, GetPopup().
class StreakChallengeMenu {
public:
    static float standInHeight;

    static StreakChallengeMenu* create(cocos2d::Layer* parent, IMenuCallback* callback);
    ~StreakChallengeMenu();
    StreakChallengeMenu(const StreakChallengeMenu&) = delete;
    StreakChallengeMenu& operator=(const StreakChallengeMenu&) = delete;

    cocos2d::Layer* GetPopup() const { return popup; }
    cocos2d::Size getContentSize() const;
    void setPositionY(float y);
    // Its pending-reward state differs from the one it was built with.
    bool RequireMajorRefresh() const { return false; }
    void TextRefresh() {}

private:
    StreakChallengeMenu();
    cocos2d::Layer* popup = nullptr;
};
