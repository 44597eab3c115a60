#pragma once

#include "game/model/gameboard/controller/AbstractGameboardController.h"

class PreLoginExperimentVariantEvent;
class PreLoginJsonLoadedEvent;

// The controller of the login state. The login sequence runs in this state; the login screen is
// shown only when no account is stored, and only once both the pre-login configuration and the
// pre-login experiment variants have arrived (the screen's layout depends on them).
class LoginController : public AbstractGameboardController {
public:
    // The caller holds the creation reference (GameboardModel::setController takes it over).
    static LoginController* create();
    ~LoginController() override;

    void start(bool animate) override;
    void end() override {}

    void onExperimentLoaded(PreLoginExperimentVariantEvent* event);
    void onPreLoginJsonLoaded(PreLoginJsonLoadedEvent* event);

private:
    LoginController() = default;
    void ShowLoginScreen(bool animate);

    bool _experimentsLoaded = false;
    bool _preLoginJsonLoaded = false;
    bool _registered = false;
};
