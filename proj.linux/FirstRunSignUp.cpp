#include "FirstRunSignUp.h"

#include "EmailCreateEvent.h"
#include "EventManager.h"
#include "GameSettings.h"
#include "LoginManager.h"
#include "Spinner.h"
#include "base/Log.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"

namespace {

bool spinnerShown() {
    Spinner* spinner = Spinner::GetInstance();
    return spinner != nullptr && spinner->getParent() != nullptr && spinner->isVisible();
}

}  // namespace

void FirstRunSignUp::Tick() {
    if (_signedUp || _name.empty()) return;
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    if (board == nullptr || board->getState() != GameboardModel::STATE_LOGIN) return;
    if (LoginManager::GetInstance()->IsLoginComplete() || !GameSettings::GetEmailLogin().empty()) return;
    // The login shows its spinner while it looks for a stored account and hides it when none is found.
    if (spinnerShown()) {
        _sawLoginStart = true;
        return;
    }
    if (!_sawLoginStart) return;
    _signedUp = true;
    const std::string email = _name + "@" + GameSettings::GetGuestMailDomain();
    cocos2d::log("First run: making the account %s for %s", email.c_str(), _name.c_str());
    EmailCreateEvent event(email, _name);
    EventManager::GetInstance()->FireEvent(&event);
}
