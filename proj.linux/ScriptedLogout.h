#pragma once

#include <functional>

#include "math/Rect.h"

namespace cocos2d {
class Node;
}

// A scripted run's logout, as a player makes it by hand: the main screen's settings button, "Account",
// "Log out", then "Yes" in the confirmation. One step a frame, each once the screen shows what it
// needs; at most once a run. A sign-up under CC_PLAYER_NAME then makes the next account on the login
// screen the logout leads to.
class ScriptedLogout {
public:
    // ready: whether the player may start (the main screen takes taps, the device has caught up).
    ScriptedLogout(bool wanted, std::function<bool()> ready) : _wanted(wanted), _ready(std::move(ready)) {}
    // CC_LOG_OUT: "once" logs out once a run, "none" (the default) never.
    static bool WantedFromEnvironment();

    // Called once a frame.
    void Tick();

private:
    enum class Step { Settings, Account, LogOut, Yes, Done };

    void Advance();
    bool Steady(cocos2d::Node* target);

    bool _wanted;
    std::function<bool()> _ready;
    Step _step = Step::Settings;
    // What the step aims at and where it showed at the last frame.
    cocos2d::Node* _aimedAt = nullptr;
    cocos2d::Rect _aimedPlace;
};
