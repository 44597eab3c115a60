#pragma once

#include "2d/Layer.h"

// Stand-in for the game-stuff section at the foot of the main screen until its feature is built: an
// empty layer whose height is standInHeight (0 unless a test gives it one).
class GameStuffMenu : public cocos2d::Layer {
public:
    static float standInHeight;

    static GameStuffMenu* create();
    bool init() override;
    void Refresh() { ++refreshes; }

    int refreshes = 0;
};
