/*
 * Builds a dialog with an e-mail field, a submit row and a back row, and turns a valid address
 * into a ForgotPasswordEvent. init stores the tag of each control the builder makes, and
 * OnClickHandler compares a tapped row's tag with them to choose Submit or MoveToEmailLoginPopup.
 * The _fromCreate flag given to create decides which popup the back row opens. No reply is handled
 * here: firing the event is the last thing Submit does.
 */
#include "game/view/login/GetPasswordPopup.h"

#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "ForgotPasswordEvent.h"
#include "LoginManager.h"
#include "Spinner.h"
#include "Util.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/Popup.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/EmailLoginPopup.h"

GetPasswordPopup* GetPasswordPopup::create(bool fromCreate) {
    auto* popup = new (std::nothrow) GetPasswordPopup();
    if (popup != nullptr && popup->init(fromCreate)) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool GetPasswordPopup::init(bool fromCreate) {
    if (!cocos2d::Layer::init()) return false;
    _fromCreate = fromCreate;
    MakeBuilder(1.0f / 8);
    const cocos2d::Color3B white = cocos2d::Color3B::WHITE;
    _multiLineItemText header;
    header.line1 = AccountPopups::Text("forgot_password_menu.title");
    header.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 12, white);
    header.line1Style.shadowEnabled = true;
    header.line2 = AccountPopups::Text("forgot_password_menu.tip");
    header.line2Style = _textProperties(Fonts::GOTHAMNARROW_BOOK, 7, white);
    header.line2Style.shadowEnabled = true;
    _builder->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png", "",
                                         header, kClipTop, white, false);
    _textProperties hint(Fonts::GOTHAMNARROW_MEDIUM, 7, cocos2d::Color3B(DisplaySettings::ColorLightGray));
    _emailTag = _builder->AddEditControl("MenuItem.png", "left_stretcher.png",
                                         AccountPopups::Text("associate_account_menu.email"), hint, kClipNone,
                                         cocos2d::ui::EditBox::InputMode::EMAIL_ADDRESS, white,
                                         cocos2d::Color3B(213, 235, 242), false, 2.0f, kPaddingCentre);
    // The address LoginManager holds prefills the field; when it is empty, the field stays as the
    // builder made it.
    const std::string current = LoginManager::GetInstance()->GetCurrentEmailAddress();
    if (!current.empty()) _builder->SetEditText(_emailTag, current);
    const cocos2d::Color3B divider(DisplaySettings::ColorDividerShadow);
    _builder->AddItemSeperator("left_stretcher.png", divider);
    _textProperties submit(Fonts::GOTHAM_BLACK, 12, cocos2d::Color3B(DisplaySettings::ColorSkyBlue));
    _submitTag = _builder->AddItemWithText("MenuItem.png", AccountPopups::Text("forgot_password_menu.submit"),
                                           submit, kClipNone, white, true);
    _builder->AddItemSeperator("left_stretcher.png", divider);
    _textProperties back(Fonts::GOTHAM_BLACK, 12, cocos2d::Color3B(DisplaySettings::ColorDefaultGray));
    _backTag = _builder->AddItemWithText("MenuItem.png", AccountPopups::Text("forgot_password_menu.back"),
                                         back, kClipBottom, white, true);
    // Submit looks the dialog up by this same name to remove it, so the two uses must stay in
    // step.
    Finish(kDialogName);
    return true;
}

void GetPasswordPopup::OnClickHandler(int tag, _typeofSubMenuItemAction, cocos2d::Touch*, cocos2d::Event*) {
    if (tag == _submitTag) return Submit();
    if (tag == _backTag) MoveToEmailLoginPopup(nullptr);
}

void GetPasswordPopup::Submit() {
    // Trimming comes first, so an input of blanks only counts as empty and gets the blank-address
    // error, and spaces around a real address reach neither the check nor the event.
    const std::string email = Util::TrimWhiteSpace(GetEditText(_emailTag));
    if (email.empty()) {
        ErrorPopup::ShowErrorMessage("errors.blank_email", nullptr, EP_Standard);
        return;
    }
    if (!Util::ValidateEmail(email)) {
        ErrorPopup::ShowErrorMessage("errors.create_email_account.validation", nullptr, EP_Standard);
        return;
    }
    // Both failed checks return before this point, so the dialog stays up and the player can
    // correct the text. email is a copy taken while the field still existed, so the event does not
    // depend on the dialog.
    AccountPopups::RemoveSafely(getChildByName(kDialogName));
    Spinner::GetInstance()->ShowSpinner("server_status.requesting_password", false);
    ForgotPasswordEvent event(email);
    // The event lives on the stack, so a handler must not keep its pointer once FireEvent has
    // returned.
    EventManager::GetInstance()->FireEvent(&event);
}

void GetPasswordPopup::MoveToEmailLoginPopup(void*) {
    if (_fromCreate) {
        AccountPopups::ShowOnRunningScene(EmailCreatePopup::create());
        return;
    }
    EmailLoginPopup* login = EmailLoginPopup::create();
    // With this flag LoginScene::HandleBack goes from the login popup to the choices; without it,
    // Back would open EmailCreatePopup.
    if (login != nullptr) login->SetReturnToLogin(true);
    AccountPopups::ShowOnRunningScene(login);
}
