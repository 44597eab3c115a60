/*
 * Drives the login screen through a sign-up with taps and typed text, as a state machine that Tick
 * advances. Tick remembers the stored e-mail login, then calls Advance only when LoginScreenWaits
 * finds the login screen idle. Advance does at most one step and returns, so the screens can react
 * before the next. The e-mail way walks through all the steps, while the social and guest ways end
 * with their first tap. The remembered login feeds NameAfter, which picks the name to type after a
 * logout.
 */
#include "FirstRunSignUp.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "GameSettings.h"
#include "LocalizationManager.h"
#include "LoginManager.h"
#include "Spinner.h"
#include "StandInSwitch.h"
#include "WindowInput.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CustomButton.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/LoginScene.h"

namespace {

bool spinnerShown() {
    Spinner* spinner = Spinner::GetInstance();
    // A spinner without a parent is not on screen, so its visible flag alone would not do.
    return spinner != nullptr && spinner->getParent() != nullptr && spinner->isVisible();
}

std::string localText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

std::string lowered(std::string text) {
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The n of "<name>-<n>" (n of 2 or more), 1 for the name itself, 0 for any other name.
long numberOfName(const std::string& candidate, const std::string& name) {
    if (candidate == name) return 1;
    // For the name "ann", "ann-3" goes on, "ann-" is too short and "anna-3" has the wrong start.
    if (candidate.size() <= name.size() + 1 || candidate.compare(0, name.size() + 1, name + "-") != 0)
        return 0;
    const std::string digits = candidate.substr(name.size() + 1);
    // Nine digits at most keep the number, and the one after it, within a 32-bit long. "ann-0"
    // gives 0 and so counts as another name.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::strtol(digits.c_str(), nullptr, 10);
}

}  // namespace

FirstRunSignUp::Way FirstRunSignUp::WayFromEnvironment(bool haveName) {
    const char* text = std::getenv("CC_SIGN_UP");
    // An empty variable counts as unset. The e-mail way has to type a name, so without one it
    // becomes None, even when asked for by name.
    if (text == nullptr || text[0] == '\0') return haveName ? Way::Email : Way::None;
    if (std::strcmp(text, "email") == 0) return haveName ? Way::Email : Way::None;
    if (std::strcmp(text, "social") == 0) return Way::Social;
    if (std::strcmp(text, "guest") == 0) return Way::Guest;
    StandInSwitch::Known("CC_SIGN_UP", text, std::strcmp(text, "none") == 0, "email, social, guest, none",
                         "none");
    return Way::None;
}

bool FirstRunSignUp::LoginScreenWaits() const {
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    if (board == nullptr || board->getState() != GameboardModel::STATE_LOGIN) return false;
    // A stored e-mail login holds the sign-up back even before its login completes.
    if (LoginManager::GetInstance()->IsLoginComplete() || !GameSettings::GetEmailLogin().empty())
        return false;
    return !spinnerShown();
}

std::string FirstRunSignUp::NameAfter(const std::string& name, const std::string& accountSeen,
                                      const std::string& mailDomain) {
    const std::string account = lowered(accountSeen);
    const std::string suffix = "@" + lowered(mailDomain);
    // An empty account, one of another domain or one with nothing before the @ leaves the name as
    // it is.
    if (account.size() <= suffix.size() ||
        account.compare(account.size() - suffix.size(), suffix.size(), suffix) != 0)
        return name;
    // With the name "Ann", an account part of "ann" gives 1 and so "Ann-2", and "ann-2" gives
    // "Ann-3". Only the comparison is in lower case; the result keeps the name's own spelling.
    const long number = numberOfName(account.substr(0, account.size() - suffix.size()), lowered(name));
    return number > 0 ? name + "-" + std::to_string(number + 1) : name;
}

void FirstRunSignUp::Tick() {
    if (_signedUp || _way == Way::None) return;
    // Must come before the test below: LoginScreenWaits is true only once the stored login is
    // empty, when it is too late to read it.
    if (const std::string email = GameSettings::GetEmailLogin(); !email.empty()) _accountSeen = email;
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
                // The row is found by its shown text, so the key has to follow the login variant:
                // 2 looks for "guestfblogin.title", 1 for "login_menu.facebook".
                WindowInput::Tap(WindowInput::ShownLabel(
                    login,
                    localText(login->GetLoginVariant() > 1 ? "guestfblogin.title" : "login_menu.facebook")));
                _step = Step::Done;
                _signedUp = true;
                return;
            }
            WindowInput::Tap(login->GetEmailButton());
            // Both remaining ways tap the same button; for a guest that tap is the whole sign-up.
            _step = _way == Way::Guest ? Step::Done : Step::EmailField;
            _signedUp = _way == Way::Guest;
            return;
        case Step::EmailField:
            if (popup == nullptr) return;
            WindowInput::Tap(WindowInput::ShownField(popup, localText("email_create_menu.email_hint")));
            _step = Step::EmailText;
            return;
        case Step::EmailText:
            // Replaces _name itself, so that the NameText step and the log use the same name as
            // the e-mail address.
            _name = NameAfter(_name, _accountSeen, GameSettings::GetGuestMailDomain());
            WindowInput::Type(_name + "@" + GameSettings::GetGuestMailDomain());
            _step = Step::NameField;
            return;
        case Step::NameField:
            if (popup == nullptr) return;
            WindowInput::Tap(WindowInput::ShownField(popup, localText("email_create_menu.username_hint")));
            _step = Step::NameText;
            return;
        case Step::NameText:
            WindowInput::Type(_name);
            _step = Step::Play;
            return;
        case Step::Play:
            if (popup == nullptr) return;
            cocos2d::log("First run: making the account of %s", _name.c_str());
            WindowInput::Tap(WindowInput::ShownLabel(popup, localText("email_create_menu.play")));
            _step = Step::Done;
            // Records that the last tap was sent, not that the server made the account.
            _signedUp = true;
            return;
        case Step::Done:
            return;
    }
}
