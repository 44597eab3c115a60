#pragma once

#include "2d/Layer.h"

// Stand-in for the badges row of the main screen until its feature is built: an empty layer whose height
// is standInHeight (0 unless a test gives it one), so the screen's layout keeps its place for it.
class BadgesMenu : public cocos2d::Layer {
public:
    static float standInHeight;

    static BadgesMenu* create();
    bool init() override;
};
