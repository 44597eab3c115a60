#include "game/model/gameboard/controller/LoginController.h"

#include "EventManager.h"
#include "ExperimentManager.h"
#include "GameSettings.h"
#include "PreLoginExperimentVariantEvent.h"
#include "PreLoginJsonLoadedEvent.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

LoginController* LoginController::create() {
    return new LoginController();
}

LoginController::~LoginController() {
    if (!_registered) return;
    EventManager::GetInstance()->UnRegisterForEvent(this, &LoginController::onExperimentLoaded);
    EventManager::GetInstance()->UnRegisterForEvent(this, &LoginController::onPreLoginJsonLoaded);
}

void LoginController::start(bool animate) {
    AbstractGameboardController::start(animate);
    m_active = true;
    GameSettings::SetInventoryLoaded(false);
    // Registered once: the controller lives for the whole process and every entry would add a pair.
    if (!_registered) {
        _registered = true;
        EventManager::GetInstance()->RegisterForEvent(this, &LoginController::onExperimentLoaded);
        EventManager::GetInstance()->RegisterForEvent(this, &LoginController::onPreLoginJsonLoaded);
    }
    if (GameSettings::GetIsLoggedIntoFacebook() || !GameSettings::GetEmailLogin().empty()) return;
    if (_experimentsLoaded) {
        ShowLoginScreen(animate);
        return;
    }
    // The screen waits for the variants: this wait gets deferrals of its own, whatever an earlier login
    // of the process spent, so that it ends, with the variants or with the defaults, within their bound.
    ExperimentManager::SchedulerCount = 0;
    ExperimentManager::getInstance()->RPOXExperimentCall(0);
}

void LoginController::ShowLoginScreen(bool animate) {
    ScreenManager::sharedManager()->setScreen(ScreenID::LOGIN, animate);
}

void LoginController::onExperimentLoaded(PreLoginExperimentVariantEvent*) {
    if (_experimentsLoaded) return;
    _experimentsLoaded = true;
    if (_preLoginJsonLoaded) ShowLoginScreen(false);
}

void LoginController::onPreLoginJsonLoaded(PreLoginJsonLoadedEvent*) {
    if (_preLoginJsonLoaded) return;
    _preLoginJsonLoaded = true;
    if (_experimentsLoaded) ShowLoginScreen(false);
}
