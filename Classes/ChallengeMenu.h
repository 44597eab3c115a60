#pragma once

#include "2d/Layer.h"

// Stand-in for the entry row of the timed mode and the special event of the main screen until its feature is built: an empty layer whose height
// is standInHeight (0 unless a test gives it one), so the screen's layout keeps its place for it.
class ChallengeMenu : public cocos2d::Layer {
public:
    static float standInHeight;

    static ChallengeMenu* create();
    bool init() override;
};
