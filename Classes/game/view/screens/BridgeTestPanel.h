#pragma once

#include <vector>

#include "extensions/Control.h"
#include "game/view/screens/AbstractScreen.h"

class CCMenuPassive;

// A developer screen: a title over nine buttons, each calling one host-bridge operation or entering a
// board; bridge results go to the log.
class BridgeTestPanel : public AbstractScreen {
public:
    static constexpr const char* kLabels[] = {"getUserData", "getInventoryData", "getTrack",
                                              "getMatchData", "notifyGameInitialized", "fetchMatch",
                                              "acquireProduct", "submitTurn", "freeDraw"};

    static BridgeTestPanel* create();
    static AbstractScreen* createScreen() { return create(); }
    ~BridgeTestPanel() override = default;

    void onEnter() override;
    void onExit() override;
    bool init() override;
    void backButtonHandler(cocos2d::Ref*) override {}

    void onButtonPressed(cocos2d::Ref* sender, cocos2d::extension::Control::EventType event);

    CCMenuPassive* getMenu() const { return menu; }
    const std::vector<cocos2d::Node*>& getButtons() const { return buttons; }

private:
    CCMenuPassive* menu = nullptr;
    std::vector<cocos2d::Node*> buttons;
};
