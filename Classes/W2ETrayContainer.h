#pragma once

#include "2d/Node.h"

// Stand-in for the watch-to-earn tray: without rewarded videos on this platform it only carries the
// calls the main screen makes.
class W2ETrayContainer : public cocos2d::Node {
public:
    static constexpr float kWidth = 240;
    static constexpr float kHeight = 70;

    static W2ETrayContainer* GetInstance();
    static void releaseInstance();

    void setEnabled(bool enabled) { this->enabled = enabled; }
    bool isEnabled() const { return enabled; }
    void setContent() { ++contentFills; }
    int getContentFills() const { return contentFills; }

private:
    bool init() override;

    bool enabled = false;
    int contentFills = 0;
};
