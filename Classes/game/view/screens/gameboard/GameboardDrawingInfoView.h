#pragma once

#include "game/view/screens/gameboard/AbstractGameboardInfoView.h"

class InkMeter;

// The drawing board's overlay: a tap-to-draw card that, once tapped, gives way to the colour and
// control panels. The canvas hangs from the colour panel's lower edge and leaves room for the
// control panel, which then moves directly under the canvas with the light background below it. It
// also holds the canvas's ink meter.
class GameboardDrawingInfoView : public AbstractGameboardInfoView {
public:
    static constexpr int kTag = 2;

    static GameboardDrawingInfoView* create();
    // Connects the shared canvas to the drawing overlay's ink meter, its panels and the out-of-ink send.
    static void PlugIntoCanvas();

    GameboardDrawingInfoView();
    ~GameboardDrawingInfoView() override;

    bool init() override;
    void createIcons() override {}
    void layout() override;
    void removeInfoView() override;
    void adjustOnDrawingAreaSize(cocos2d::Size size) override;
    int getDrawingAreaBottomPosition(cocos2d::Size size) override;

    void onFocusShifted(cocos2d::Ref* sender);
    void setInitialPenSizes(int pencilSize, int eraserSize);
    void enableAllInputControls(bool enable);
    void addInkMeterNode(InkMeter* meter);
    void removeInkMeterNode(InkMeter* meter);

    cocos2d::Sprite* getHandSprite() const { return handSprite; }
    cocos2d::Sprite* getSquiggleSprite() const { return squiggleSprite; }

private:
    cocos2d::Sprite* handSprite = nullptr;
    cocos2d::Sprite* squiggleSprite = nullptr;
};
