/*
 * Builds the account section as a MenuPopup with a header, a user name field and, for some
 * players, an e-mail field. init decides on the rows, creates the popup and then fills in the
 * stored values; the getters and setters reach the fields through the tags saved there. An e-mail
 * tag of 0 means the row does not exist, and the e-mail methods check for it. The header's button
 * closes the section through an event and a step back on the game board.
 */
#include "ModifyAccountMenu.h"

#include "AccountSectionLayout.h"
#include "CloseAccntSettingsMenuEvent.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "FacebookImpl.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/MenuPopup.h"

USING_NS_CC;

namespace {

std::string AccountText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

}  // namespace

// Gives an autoreleased menu, or null when allocation or init fails; a half-built menu is deleted
// here.
ModifyAccountMenu* ModifyAccountMenu::create() {
    auto* made = new (std::nothrow) ModifyAccountMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

ModifyAccountMenu::~ModifyAccountMenu() {
    // The menu owns the popup. The pointer is still null if Layer::init failed, and deleting null
    // does nothing.
    delete _popup;
}

bool ModifyAccountMenu::init() {
    if (!Layer::init()) return false;
    // Both conditions must hold to drop the e-mail row: a guest who is logged in to Facebook still
    // gets it.
    const bool guestOnly = GameSettings::IsGuest() && !FacebookImpl::GetInstance()->GetIsLoggedIn();
    _popup = new MenuPopup(this, this, Vec2::ZERO);
    _textProperties header(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    // OnClickHandler compares against this tag to recognise the header's button.
    _headerTag = _popup->AddHeaderWithTextAndOptions(
        "36x96_blue.png", "36x96_blue_left.png", AccountText("account_settings_screen.account_header"),
        header, "", "button_close_up.png", kClipTop, Color3B::WHITE);
    _textProperties label(Fonts::GOTHAMNARROW_MEDIUM, 6, Color3B::BLACK);
    _textProperties hint(Fonts::GOTHAMNARROW_MEDIUM, 5, Color3B::GRAY);
    const Color3B field(213, 235, 242);
    _popup->AddText("MenuItem.png", AccountText("account_settings_screen.username_header"), label, kClipNone,
                    Color3B::WHITE, false, 1.0f);
    // The last row carries the bottom clip. That is this one when no e-mail row follows, and the
    // e-mail field otherwise.
    _userNameTag = _popup->AddEditControl(
        "MenuItem.png", "left_stretcher.png", AccountText("email_create_menu.username_hint"), hint,
        guestOnly ? kClipBottom : kClipNone, ui::EditBox::InputMode::SINGLE_LINE, Color3B::WHITE, field,
        false, 1.4f, kPaddingCentre);
    if (!guestOnly) {
        _popup->AddText("MenuItem.png", AccountText("account_settings_screen.email_header"), label, kClipNone,
                        Color3B::WHITE, false, 1.0f);
        _emailTag = _popup->AddEditControl("MenuItem.png", "left_stretcher.png",
                                           AccountText("email_create_menu.email_hint"), hint, kClipBottom,
                                           ui::EditBox::InputMode::EMAIL_ADDRESS, Color3B::WHITE, field,
                                           false, 1.4f, kPaddingCentre);
    }
    _popup->CreatePopup();
    setUsername(GameSettings::GetUserName());
    // Does nothing for a menu without the e-mail row, as its tag is still 0.
    setEmail(GameSettings::GetEmailLogin());
    AccountSectionLayout::Fit(this, _popup);
    return true;
}

std::string ModifyAccountMenu::getEmailEntered() const {
    // An empty result can mean an empty field or no field; HasEmailRow tells the two apart.
    return _emailTag != 0 ? _popup->GetEditText(_emailTag) : std::string();
}

std::string ModifyAccountMenu::getUsernameEntered() const {
    // Unlike the e-mail row this one is built in every case, so the tag is not checked. The popup
    // must exist, which create ensures.
    return _popup->GetEditText(_userNameTag);
}

void ModifyAccountMenu::setEmail(const std::string& email) {
    if (_emailTag != 0) _popup->SetEditText(_emailTag, email);
}

void ModifyAccountMenu::setUsername(const std::string& userName) {
    _popup->SetEditText(_userNameTag, userName);
}

void ModifyAccountMenu::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    // Clicks from other rows and other actions on the header are ignored.
    if (tag != _headerTag || action != kActionOptionButton) return;
    // The event lives on the stack, so a handler must not keep the pointer after FireEvent
    // returns.
    CloseAccntSettingsMenuEvent closing;
    EventManager::GetInstance()->FireEvent(&closing);
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    // The step back comes after the event has been fired, and is left out when the model has no
    // game board.
    if (board != nullptr) board->navigateBack();
}
