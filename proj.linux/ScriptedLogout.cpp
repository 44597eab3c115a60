/*
 * Walks the running game through a logout by tapping its own buttons, one tap per step. Tick
 * decides whether the walk may go on, and Advance looks for the current step's target, through
 * settledScreen for whole screens and menuLayer for popups. A target that is not there yet leaves
 * the step unchanged, so the next Tick tries again. From the second tap on, Steady must also have
 * seen the target unmoved.
 */
#include "ScriptedLogout.h"

#include <string>

#include "2d/Scene.h"
#include "AccountSettingsScene.h"
#include "GameSettingsMenu.h"
#include "LocalizationManager.h"
#include "LogoutConfirmation.h"
#include "MainScene.h"
#include "StandInSwitch.h"
#include "TitleBar.h"
#include "WindowInput.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/ui/CustomButton.h"
#include "game/ui/NavigationController/NavigationController.h"

namespace {

std::string localText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// The popup the title bar's buttons open over the running scene, if one shows.
cocos2d::Node* menuLayer() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    return scene != nullptr ? scene->getChildByTag(TitleBar::kMenuTag) : nullptr;
}

// The screen on top once no screen is on its way in or out.
cocos2d::Node* settledScreen() {
    NavigationController* stack = NavigationController::sharedController();
    // While the stack is busy this is null, which fails the casts in Advance and so makes the step
    // wait.
    return stack != nullptr && !stack->isBusy() ? stack->getCurrentNode() : nullptr;
}

}  // namespace

bool ScriptedLogout::WantedFromEnvironment() {
    return StandInSwitch::Read("CC_LOG_OUT", {"none", "once"}, "none") == "once";
}

void ScriptedLogout::Tick() {
    if (!_wanted || _step == Step::Done) return;
    // Asked only until the first tap is made; later steps go on whatever it says. An empty
    // function counts as ready.
    if (_step == Step::Settings && _ready && !_ready()) return;
    Advance();
}

// A node still zooming or sliding in takes no tap where it shows: it is tapped once it stood still
// from one frame to the next.
bool ScriptedLogout::Steady(cocos2d::Node* target) {
    if (target == nullptr) {
        // Forgetting the target makes one that vanishes and returns prove itself steady again.
        _aimedAt = nullptr;
        return false;
    }
    const cocos2d::Size size = target->getContentSize();
    // Both corners are taken in world space, so a parent that moves or scales changes the
    // rectangle too.
    const cocos2d::Vec2 near = target->convertToWorldSpace(cocos2d::Vec2::ZERO);
    const cocos2d::Vec2 far = target->convertToWorldSpace(cocos2d::Vec2(size.width, size.height));
    const cocos2d::Rect place(near, cocos2d::Size(far.x - near.x, far.y - near.y));
    // A target first seen at x 100, then at 90, then at 90 again is steady only on the third call.
    const bool steady = target == _aimedAt && place.equals(_aimedPlace);
    _aimedAt = target;
    _aimedPlace = place;
    return steady;
}

void ScriptedLogout::Advance() {
    switch (_step) {
        case Step::Settings: {
            auto* main = dynamic_cast<MainScene*>(settledScreen());
            if (main == nullptr || main->getTitleBar() == nullptr || menuLayer() != nullptr) return;
            cocos2d::log("Scripted run: logging out through the account screen");
            WindowInput::Tap(main->getTitleBar()->getRightButton());
            _step = Step::Account;
            return;
        }
        case Step::Account: {
            auto* menu = dynamic_cast<GameSettingsMenu*>(menuLayer());
            cocos2d::Node* row =
                menu != nullptr ? WindowInput::ShownLabel(menu, localText("settings_menu.account")) : nullptr;
            // A missing menu or label arrives here as null, which Steady refuses like a moving
            // row.
            if (!Steady(row)) return;
            WindowInput::Tap(row);
            _step = Step::LogOut;
            return;
        }
        case Step::LogOut: {
            auto* account = dynamic_cast<AccountSettingsScene*>(settledScreen());
            // The settings popup of the step before must be gone, or it would still lie over the
            // account screen.
            if (account == nullptr || menuLayer() != nullptr || !Steady(account->GetLogoutButton())) return;
            WindowInput::Tap(account->GetLogoutButton());
            _step = Step::Yes;
            return;
        }
        case Step::Yes: {
            auto* confirmation = dynamic_cast<LogoutConfirmation*>(menuLayer());
            cocos2d::Node* yes =
                confirmation != nullptr
                    ? WindowInput::ShownLabel(confirmation, localText("yes_no_menu_item.yes"))
                    : nullptr;
            if (!Steady(yes)) return;
            WindowInput::Tap(yes);
            _step = Step::Done;
            return;
        }
        case Step::Done:
            return;
    }
}
