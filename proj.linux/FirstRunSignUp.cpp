#include "FirstRunSignUp.h"

#include <cstdlib>
#include <cstring>

#include "2d/Label.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "LoginManager.h"
#include "Spinner.h"
#include "StandInSwitch.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CustomButton.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/LoginScene.h"
#include "platform/linux/GLViewImpl.h"
#include "ui/EditBox.h"

namespace {

bool spinnerShown() {
    Spinner* spinner = Spinner::GetInstance();
    return spinner != nullptr && spinner->getParent() != nullptr && spinner->isVisible();
}

std::string localText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

template <class T, class Match>
T* findShown(cocos2d::Node* node, const Match& match) {
    if (node == nullptr || !node->isVisible()) return nullptr;
    if (auto* found = dynamic_cast<T*>(node); found != nullptr && match(found)) return found;
    for (cocos2d::Node* child : node->getChildren()) {
        if (T* found = findShown<T>(child, match)) return found;
    }
    return nullptr;
}

cocos2d::Node* labelWithText(cocos2d::Node* root, const std::string& text) {
    return findShown<cocos2d::Label>(root,
                                     [&text](cocos2d::Label* label) { return label->getString() == text; });
}

cocos2d::Node* fieldWithHint(cocos2d::Node* root, const std::string& hint) {
    return findShown<cocos2d::ui::EditBox>(
        root, [&hint](cocos2d::ui::EditBox* box) { return hint == box->getPlaceHolder(); });
}

cocos2d::GLSurfaceView* surface() {
    auto* view = dynamic_cast<cocos2d::GLViewImpl*>(cocos2d::Director::getInstance()->getOpenGLView());
    return view != nullptr ? static_cast<cocos2d::GLSurfaceView*>(view->getEAGLView()) : nullptr;
}

}  // namespace

FirstRunSignUp::Way FirstRunSignUp::WayFromEnvironment(bool haveName) {
    const char* text = std::getenv("CC_SIGN_UP");
    if (text == nullptr || text[0] == '\0') return haveName ? Way::Email : Way::None;
    if (std::strcmp(text, "email") == 0) return haveName ? Way::Email : Way::None;
    if (std::strcmp(text, "social") == 0) return Way::Social;
    if (std::strcmp(text, "guest") == 0) return Way::Guest;
    StandInSwitch::Known("CC_SIGN_UP", text, std::strcmp(text, "none") == 0, "email, social, guest, none",
                         "none");
    return Way::None;
}

void FirstRunSignUp::Tap(cocos2d::Node* node) {
    cocos2d::GLSurfaceView* view = surface();
    cocos2d::GLView* glView = cocos2d::Director::getInstance()->getOpenGLView();
    if (view == nullptr || node == nullptr) return;
    const cocos2d::Size size = node->getContentSize();
    const cocos2d::Vec2 world = node->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 2));
    const cocos2d::Rect port = glView->getViewPortRect();
    const float x = world.x * glView->getScaleX() + port.origin.x;
    const float y = glView->getFrameSize().height - (world.y * glView->getScaleY() + port.origin.y);
    const intptr_t id = 1;
    view->touchesBegan(1, &id, &x, &y);
    view->touchesEnded(1, &id, &x, &y);
}

void FirstRunSignUp::Type(const std::string& text) {
    if (cocos2d::GLSurfaceView* view = surface()) view->insertText(text);
}

bool FirstRunSignUp::LoginScreenWaits() const {
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    if (board == nullptr || board->getState() != GameboardModel::STATE_LOGIN) return false;
    if (LoginManager::GetInstance()->IsLoginComplete() || !GameSettings::GetEmailLogin().empty())
        return false;
    return !spinnerShown();
}

void FirstRunSignUp::Tick() {
    if (_signedUp || _way == Way::None) return;
    if (!LoginScreenWaits()) return;
    Advance();
}

void FirstRunSignUp::Advance() {
    auto* login = dynamic_cast<LoginScene*>(NavigationController::sharedController()->getCurrentNode());
    auto* popup = dynamic_cast<EmailCreatePopup*>(AccountPopups::OnRunningScene());
    switch (_step) {
        case Step::Choose:
            if (login == nullptr || !login->AreChoicesShown() || AccountPopups::OnRunningScene() != nullptr)
                return;
            if (_way == Way::Social) {
                cocos2d::log("First run: signing up with the social network");
                Tap(labelWithText(login, localText(login->GetLoginVariant() > 1 ? "guestfblogin.title"
                                                                                : "login_menu.facebook")));
                _step = Step::Done;
                _signedUp = true;
                return;
            }
            Tap(login->GetEmailButton());
            _step = _way == Way::Guest ? Step::Done : Step::EmailField;
            _signedUp = _way == Way::Guest;
            return;
        case Step::EmailField:
            if (popup == nullptr) return;
            Tap(fieldWithHint(popup, localText("email_create_menu.email_hint")));
            _step = Step::EmailText;
            return;
        case Step::EmailText:
            Type(_name + "@" + GameSettings::GetGuestMailDomain());
            _step = Step::NameField;
            return;
        case Step::NameField:
            if (popup == nullptr) return;
            Tap(fieldWithHint(popup, localText("email_create_menu.username_hint")));
            _step = Step::NameText;
            return;
        case Step::NameText:
            Type(_name);
            _step = Step::Play;
            return;
        case Step::Play:
            if (popup == nullptr) return;
            cocos2d::log("First run: making the account of %s", _name.c_str());
            Tap(labelWithText(popup, localText("email_create_menu.play")));
            _step = Step::Done;
            _signedUp = true;
            return;
        case Step::Done:
            return;
    }
}
