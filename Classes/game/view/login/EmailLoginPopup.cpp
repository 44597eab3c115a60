/*
 * Takes the address and password of an existing account and sends them out as a login event. The
 * init method builds the rows and keeps their tags, and OnClickHandler passes a tap to Login, Back
 * or OpenForgotPassword. The return-to-login flag affects both ways out: Back uses it to choose
 * the next view, and OpenForgotPassword hands its opposite to the password dialog. LoginManager
 * carries the typed address from one dialog to another.
 */
#include "game/view/login/EmailLoginPopup.h"

#include "DisplaySettings.h"
#include "EmailLoginEvent.h"
#include "EventManager.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "LoginManager.h"
#include "Util.h"
#include "game/ui/Popup.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/GetPasswordPopup.h"

// The return-to-login flag is still false while init runs; an opener sets it on the finished
// popup, so the layout cannot depend on it.
EmailLoginPopup* EmailLoginPopup::create() {
    auto* popup = new (std::nothrow) EmailLoginPopup();
    if (popup != nullptr && popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool EmailLoginPopup::init() {
    if (!cocos2d::Layer::init()) return false;
    // Lowers the top by an eighth of the visible height, for example by 40 when that height is
    // 320.
    MakeBuilder(1.0f / 8);
    const cocos2d::Color3B white = cocos2d::Color3B::WHITE;
    const cocos2d::Color3B field(213, 235, 242);
    _multiLineItemText header;
    header.line1 = AccountPopups::Text("email_create_menu.title");
    header.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, white);
    header.line1Style.shadowEnabled = true;
    header.line2 = AccountPopups::Text("email_login_menu.tip");
    header.line2Style = _textProperties(Fonts::GOTHAMNARROW_BOOK, 6, white);
    header.line2Style.shadowEnabled = true;
    _builder->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png", "",
                                         header, kClipTop, white, false);
    _textProperties hint(Fonts::GOTHAMNARROW_MEDIUM, 7, cocos2d::Color3B(DisplaySettings::ColorBlack));
    _emailTag = _builder->AddEditControl(
        "MenuItem.png", "left_stretcher.png", AccountPopups::Text("associate_account_menu.email"), hint,
        kClipNone, cocos2d::ui::EditBox::InputMode::EMAIL_ADDRESS, white, field, false, 1.4f, kPaddingCentre);
    // The field is addressed by the tag just returned, so it can be filled only after its row was
    // added.
    _builder->SetEditText(_emailTag, LoginManager::GetInstance()->GetCurrentEmailAddress());
    _passwordTag = _builder->AddEditControl(
        "MenuItem.png", "left_stretcher.png", AccountPopups::Text("associate_account_menu.password"), hint,
        kClipNone, cocos2d::ui::EditBox::InputMode::SINGLE_LINE, white, field, true, 1.4f, kPaddingCentre);
    _textProperties link(Fonts::GOTHAMNARROW_MEDIUM, 5, cocos2d::Color3B(DisplaySettings::ColorSkyBlue));
    // The row is twice the link's height, the builder's own: a row just as high as the link let the
    // row below cut off the link's descenders.
    _forgotTag =
        _builder->AddClickableText("MenuItem.png", AccountPopups::Text("email_login_menu.forgot_password"),
                                   link, kClipNone, white, true, 2.0f);
    const cocos2d::Color3B divider(DisplaySettings::ColorDividerShadow);
    _builder->AddItemSeperator("left_stretcher.png", divider);
    _textProperties login(Fonts::GOTHAM_BLACK, 12, cocos2d::Color3B(DisplaySettings::ColorSkyBlue));
    _loginTag = _builder->AddItemWithText("MenuItem.png", AccountPopups::Text("email_login_menu.login"),
                                          login, kClipNone, white, true);
    _builder->AddItemSeperator("left_stretcher.png", divider);
    _textProperties back(Fonts::GOTHAM_BLACK, 12, cocos2d::Color3B(DisplaySettings::ColorDefaultGray));
    _backTag = _builder->AddItemWithText("MenuItem.png", AccountPopups::Text("email_login_menu.back"), back,
                                         kClipBottom, white, true);
    Finish();
    return true;
}

// A tag that matches none of the three rows is ignored.
void EmailLoginPopup::OnClickHandler(int tag, _typeofSubMenuItemAction, cocos2d::Touch*, cocos2d::Event*) {
    if (tag == _loginTag) return Login();
    if (tag == _backTag) return Back();
    if (tag == _forgotTag) OpenForgotPassword();
}

void EmailLoginPopup::Login() {
    // Only the address is trimmed. The password is passed on exactly as typed, since spaces may
    // belong to it.
    const std::string email = Util::TrimWhiteSpace(GetEditText(_emailTag));
    if (!AccountPopups::AcceptsEmail(email)) return;
    // The password goes into the event and nowhere else.
    EmailLoginEvent event(email, GetEditText(_passwordTag));
    EventManager::GetInstance()->FireEvent(&event);
}

void EmailLoginPopup::Back() {
    // Either condition is enough. With the flag unset, variant 2 leads to the login choices and
    // variant 1 to the account creation dialog; with the flag set, the variant does not matter.
    if (_returnToLogin || GameSettings::GetLoginVariant() > 1) {
        AccountPopups::RemoveFromRunningScene();
        AccountPopups::ShowLoginChoices();
        return;
    }
    // The new dialog is created before this one is removed, and if that gives null, this one stays
    // on show.
    AccountPopups::ShowOnRunningScene(EmailCreatePopup::create());
}

void EmailLoginPopup::OpenForgotPassword() {
    // Stored before the switch, because the edit field goes away with this dialog.
    LoginManager::GetInstance()->SetCurrentEmailAddress(GetEditText(_emailTag).c_str());
    // Passes true when the flag is unset, the same value EmailCreatePopup gives when it opens the
    // password dialog.
    GetPasswordPopup* next = GetPasswordPopup::create(!_returnToLogin);
    // Read before the removal, after which this layer has no parent and the next dialog would have
    // nowhere to go.
    cocos2d::Node* scene = getParent();
    AccountPopups::RemoveSafely(this);
    if (next != nullptr && scene != nullptr)
        scene->addChild(next, AccountPopups::kZOrder, AccountPopups::kTag);
}
