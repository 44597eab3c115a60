#pragma once

#include <functional>

#include "2d/Layer.h"
#include "math/Size.h"

namespace cocos2d {
class EventListenerTouchOneByOne;
class Label;
class Sprite;
namespace ui {
class Widget;
}
}  // namespace cocos2d
class ColorSelectPanel;
class DrawControlPanel;
class DrawingTitleBar;
class Tooltip;

// The layer that lies over a board screen: the title bar along the top, the colour panel under it and
// the control panel at the bottom (both hidden until a concrete overlay shows them), a full-screen
// tap-to card that starts the turn, a light background under the canvas and the timed mode's
// one-time timer hint. It tells its board where the canvas may go (top and bottom limits). The
// first tap posts "GameboardNotification_Unpause" and, once per overlay,
// "GameboardNotification_TapToStart".
class AbstractGameboardInfoView : public cocos2d::Layer {
public:
    static constexpr int kGuessTimerTutorialMask = 2048;
    static constexpr int kCardZOrder = 10;
    static constexpr int kTooltipZOrder = 10;
    static constexpr int kTimedGameState = 12;

    AbstractGameboardInfoView();
    ~AbstractGameboardInfoView() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event) override;

    virtual DrawingTitleBar* GetTitleBar() { return titleBar; }
    virtual void ShowDrawingTitleBar(bool show);
    virtual void ShowColorSelectPanel(bool show);
    virtual void ShowDrawControlPanel(bool show);
    virtual void ShowTapToPanel(bool show);
    virtual void ShowBGBottom(bool show);
    virtual void createIcons() = 0;
    virtual void addNodes() {}
    virtual void layout() = 0;
    virtual void removeInfoView() = 0;
    virtual void adjustOnDrawingAreaSize(cocos2d::Size) {}
    virtual int getDrawingAreaBottomPosition(cocos2d::Size size);
    virtual int getDrawingAreaTopPosition();

    void enableForInput(bool enable);
    void OnTapToPanelClicked(cocos2d::Ref* sender);
    // size: the width of the view and the height of whatever lies under the canvas.
    void redrawBottomBG(cocos2d::Size size);

    Tooltip* getGuessTimerTooltip() const { return guessTimerTooltip; }
    DrawingTitleBar* getTitleBar() const { return titleBar; }
    ColorSelectPanel* getColorSelectPanel() const { return colorSelectPanel; }
    DrawControlPanel* getDrawControlPanel() const { return drawControlPanel; }
    cocos2d::ui::Widget* getTapToPanel() const { return tapToPanel; }
    cocos2d::Sprite* getTapToBackground() const { return tapToBackground; }
    cocos2d::Sprite* getBottomBackground() const { return bottomBackground; }
    cocos2d::Label* getTapToTitle() const { return tapToTitle; }
    cocos2d::Label* getTapToSubtitle() const { return tapToSubtitle; }
    float getTopPosition() const { return topPosition; }
    bool isTapToArmed() const { return tapToArmed; }
    bool isInputEnabled() const { return inputEnabled; }

protected:
    Tooltip* guessTimerTooltip = nullptr;
    cocos2d::EventListenerTouchOneByOne* touchListener = nullptr;
    cocos2d::Sprite* dividerTop = nullptr;
    cocos2d::Sprite* dividerBottom = nullptr;
    bool tapToArmed = true;
    bool inputEnabled = false;
    DrawingTitleBar* titleBar = nullptr;
    ColorSelectPanel* colorSelectPanel = nullptr;
    DrawControlPanel* drawControlPanel = nullptr;
    cocos2d::ui::Widget* tapToPanel = nullptr;
    cocos2d::Sprite* tapToBackground = nullptr;
    cocos2d::Sprite* bottomBackground = nullptr;
    cocos2d::Label* tapToTitle = nullptr;
    cocos2d::Label* tapToSubtitle = nullptr;
    float topPosition = 0;

private:
    void createBottomBackground(const cocos2d::Size& visible);
    void createPanels();
    void createTapToCard(const cocos2d::Size& visible, float titleHeight);
    void createDividers();
    void createGuessTimerTooltip(const cocos2d::Size& visible, float titleHeight, int state);
    void createTouchListener();
    static bool hasSeenTutorial(int mask);
    static void markTutorialSeen(int mask);
};
