/*
 * Builds the password section as a MenuPopup with a header and two entry fields, and hands out
 * their raw text. init saves a tag for each field, and the getters and SetDefaultPasswordText work
 * through those tags, so they need a menu that came from create. Nothing here compares or checks
 * the two entries.
 */
#include "ModifyPasswordMenu.h"

#include "AccountSectionLayout.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "game/ui/MenuPopup.h"

USING_NS_CC;

// Null means that allocation or init failed. A menu that is returned is autoreleased, so a caller
// that keeps it must add it to a parent or retain it.
ModifyPasswordMenu* ModifyPasswordMenu::create() {
    auto* made = new (std::nothrow) ModifyPasswordMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

ModifyPasswordMenu::~ModifyPasswordMenu() {
    // The popup belongs to this menu and is freed with it; it is null when init stopped early.
    delete _popup;
}

bool ModifyPasswordMenu::init() {
    if (!Layer::init()) return false;
    LocalizationManager* texts = LocalizationManager::GetInstance();
    _popup = new MenuPopup(this, this, Vec2::ZERO);
    _textProperties header(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    _popup->AddHeaderWithText2("36x96_blue.png", "36x96_blue_left.png",
                               texts->GetLanguageString("account_settings_screen.password_header"), header,
                               kClipTop, Color3B::WHITE);
    _textProperties hint(Fonts::GOTHAMNARROW_MEDIUM, 6, Color3B::GRAY);
    const Color3B field(213, 235, 242);
    // The true after the field colour marks a password entry, drawn as bullets; the account
    // section passes false there.
    _passwordTag = _popup->AddEditControl("MenuItem.png", "left_stretcher.png",
                                          texts->GetLanguageString("account_settings_screen.password_hint"),
                                          hint, kClipNone, ui::EditBox::InputMode::SINGLE_LINE,
                                          Color3B::WHITE, field, true, 1.4f, kPaddingCentre);
    // As the last row, this field takes the bottom clip, while the one above has none.
    _confirmTag = _popup->AddEditControl(
        "MenuItem.png", "left_stretcher.png",
        texts->GetLanguageString("account_settings_screen.retype_password_hint"), hint, kClipBottom,
        ui::EditBox::InputMode::SINGLE_LINE, Color3B::WHITE, field, true, 1.4f, kPaddingCentre);
    _popup->CreatePopup();
    AccountSectionLayout::Fit(this, _popup);
    return true;
}

std::string ModifyPasswordMenu::GetPassword() const {
    return _popup->GetEditText(_passwordTag);
}

std::string ModifyPasswordMenu::GetConfirmPassword() const {
    return _popup->GetEditText(_confirmTag);
}

// Empties both fields together, so no old confirmation is left beside a new password.
void ModifyPasswordMenu::SetDefaultPasswordText() {
    _popup->SetEditText(_passwordTag, "");
    _popup->SetEditText(_confirmTag, "");
}

// The comparison of the two fields belongs to the screen's Save.
void ModifyPasswordMenu::OnClickHandler(int, _typeofSubMenuItemAction, Touch*, Event*) {}
