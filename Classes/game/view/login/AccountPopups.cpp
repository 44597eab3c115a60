/*
 * Finds, swaps and removes dialogs among the direct children of the running scene, which is looked
 * up afresh by each call that needs it, so no pointer to a popup is kept here. A hand-over goes
 * through RemoveFromRunningScene and RemoveSafely before the new node is added, while a message
 * goes on top through AddOnRunningScene. The other functions bring back the login choices, check a
 * typed address and supply the dimming layer and the localized texts.
 */
#include "game/view/login/AccountPopups.h"

#include <vector>

#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "Util.h"
#include "base/Director.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/NavigationController/INavigationController.h"
#include "game/view/login/InvalidEmailPopup.h"
#include "game/view/login/LoginScene.h"
#include "game/view/screens/ScreenManager.h"

namespace {

bool IsAccountPopup(cocos2d::Node* node) {
    return node->getTag() == AccountPopups::kTag && dynamic_cast<ErrorPopup*>(node) == nullptr;
}

}  // namespace

void AccountPopups::ShowOnRunningScene(cocos2d::Node* popup) {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene == nullptr || popup == nullptr) return;
    // Both null checks come first, so a popup that could not be created leaves the one on show in
    // place.
    RemoveFromRunningScene();
    scene->addChild(popup, kZOrder, kTag);
}

void AccountPopups::AddOnRunningScene(cocos2d::Node* popup) {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene != nullptr && popup != nullptr) scene->addChild(popup, kZOrder, kTag);
}

cocos2d::Node* AccountPopups::OnRunningScene() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return nullptr;
    for (cocos2d::Node* child : scene->getChildren()) {
        if (IsAccountPopup(child)) return child;
    }
    return nullptr;
}

bool AccountPopups::RemoveFromRunningScene() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return false;
    // The matches are collected before any is removed, because a removal changes the child list
    // that the loop is walking.
    std::vector<cocos2d::Node*> popups;
    for (cocos2d::Node* child : scene->getChildren()) {
        if (IsAccountPopup(child)) popups.push_back(child);
    }
    for (cocos2d::Node* popup : popups) RemoveSafely(popup);
    return !popups.empty();
}

void AccountPopups::RemoveSafely(cocos2d::Node* node) {
    if (node == nullptr) return;
    // The extra reference is handed to the autorelease pool at once. Without it, the parent's
    // release during the removal could delete the node while its own click handler is still
    // running.
    node->retain();
    node->autorelease();
    node->removeFromParentAndCleanup(true);
}

void AccountPopups::ShowLoginChoices() {
    INavigationController* nav = ScreenManager::sharedManager()->getNavController();
    // A null top node passes through the cast as null, so without a navigation controller nothing
    // happens.
    cocos2d::Node* top = nav != nullptr ? nav->getCurrentNode() : nullptr;
    if (auto* login = dynamic_cast<LoginScene*>(top)) login->showLoginScene();
}

void AccountPopups::ChoicesBackOnDismissal(void*) {
    if (GameSettings::GetIsLoggedIn() || OnRunningScene() != nullptr) return;
    INavigationController* nav = ScreenManager::sharedManager()->getNavController();
    // A stored login that failed before the login screen was ever shown leaves the player nothing to
    // tap: the login screen comes, with its choices.
    if (nav != nullptr && dynamic_cast<LoginScene*>(nav->getCurrentNode()) == nullptr) {
        ScreenManager::sharedManager()->setScreen(ScreenID::LOGIN, true);
        return;
    }
    ShowLoginChoices();
}

cocos2d::LayerColor* AccountPopups::AddDimmer(cocos2d::Node* layer) {
    const cocos2d::Size size = cocos2d::Director::getInstance()->getWinSize();
    cocos2d::LayerColor* dimmer =
        cocos2d::LayerColor::create(cocos2d::Color4B(1, 21, 37, 125), size.width, size.height);
    if (dimmer != nullptr) layer->addChild(dimmer);
    return dimmer;
}

std::string AccountPopups::Text(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

bool AccountPopups::AcceptsEmail(const std::string& email) {
    if (email.empty()) {
        InvalidEmailPopup* message = InvalidEmailPopup::create();
        if (message == nullptr) return false;
        // The message is added rather than shown in exchange, so the dialog under it keeps what
        // the player typed.
        message->SetMessageText(Text("errors.blank_email.message"));
        AddOnRunningScene(message);
        return false;
    }
    if (!Util::ValidateEmail(email)) {
        ErrorPopup::ShowErrorMessage("errors.create_email_account.validation", nullptr, EP_Standard);
        return false;
    }
    return true;
}
