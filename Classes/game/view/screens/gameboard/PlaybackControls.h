#pragma once

#include "2d/Node.h"

class CustomButton;
class TileRackV2;

// What the replay board shows under and on its canvas: the tile rack on which the opponent's guess is
// replayed, and a skip button near the canvas's top-left corner that has the rest of the replay
// delivered at once.
class PlaybackControls : public cocos2d::Node {
public:
    // The skip button is this share of the window wide.
    static constexpr float kSkipWidthShare = 1.0f / 20;
    static constexpr float kInsetShare = 0.025f;

    static PlaybackControls* create();

    bool init() override;
    void reset();
    // The rack under the canvas, the skip button inside its top-left corner.
    void alignToDrawingArea(cocos2d::Node* area);
    void onSkip(cocos2d::Ref* sender);

    CustomButton* getSkipButton() const { return skipButton; }
    TileRackV2* getTileRack() const { return tileRack; }

private:
    CustomButton* skipButton = nullptr;
    TileRackV2* tileRack = nullptr;
};
