/*
 * Asks for another user name in a dialog with one edit field, a create row and a skip row. The
 * init method adds the rows to the inherited builder, keeps the tags it hands back and then
 * finishes the dialog; OnClickHandler compares a tapped row's tag with them. Create sends the
 * typed name out as an event, while skip completes the login directly through LoginManager.
 */
#include "game/view/login/CreateUsernamePopup.h"

#include "CreateUsernameEvent.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "LoginManager.h"
#include "game/ui/Popup.h"
#include "game/view/login/AccountPopups.h"

// The caller gets an autoreleased layer and must add it to a parent or retain it to keep it. When
// init fails, the half-built object is deleted and null is returned.
CreateUsernamePopup* CreateUsernamePopup::create(const std::string& userName) {
    auto* popup = new (std::nothrow) CreateUsernamePopup();
    if (popup != nullptr && popup->init(userName)) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool CreateUsernamePopup::init(const std::string& userName) {
    if (!cocos2d::Layer::init()) return false;
    // The builder has to exist before any row is added; a share of 0 leaves its top where it is.
    MakeBuilder(0);
    const cocos2d::Color3B white = cocos2d::Color3B::WHITE;
    _multiLineItemText header;
    header.line1 = AccountPopups::Text("create_username_menu.title");
    header.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, white);
    header.line1Style.shadowEnabled = true;
    header.line2 = AccountPopups::Text("create_username_menu.tip");
    header.line2Style = _textProperties(Fonts::GOTHAMNARROW_BOOK, 6, white);
    header.line2Style.shadowEnabled = true;
    _builder->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png", "",
                                         header, kClipTop, white, false);
    _textProperties hint(Fonts::GOTHAMNARROW_BOOK, 6, cocos2d::Color3B::BLACK);
    _userNameTag = _builder->AddEditControl("MenuItem.png", "left_stretcher.png",
                                            AccountPopups::Text("create_username_menu.title"), hint,
                                            kClipNone, cocos2d::ui::EditBox::InputMode::SINGLE_LINE, white,
                                            cocos2d::Color3B(213, 235, 242), false, 2.0f, kPaddingCentre);
    _builder->SetEditText(_userNameTag, userName);
    _builder->AddItemSeperator("left_stretcher.png", white);
    _textProperties create(Fonts::GOTHAM_BLACK, 9, cocos2d::Color3B(DisplaySettings::ColorSkyBlue));
    _createTag = _builder->AddItemWithText("MenuItem.png", AccountPopups::Text("create_username_menu.create"),
                                           create, kClipNone, white, true);
    _builder->AddItemSeperator("left_stretcher.png", white);
    _textProperties skip(Fonts::GOTHAM_BLACK, 9, DisplaySettings::ColorGrayTextFont);
    _skipTag = _builder->AddItemWithText("MenuItem.png", AccountPopups::Text("create_username_menu.skip"),
                                         skip, kClipBottom, white, true);
    // Comes after the last row, since the dialog is built from the rows added so far.
    Finish();
    return true;
}

void CreateUsernamePopup::OnClickHandler(int tag, _typeofSubMenuItemAction, cocos2d::Touch*,
                                         cocos2d::Event*) {
    if (tag == _createTag) {
        // The event lives on the stack, so a listener must not keep its address after this block.
        // Nothing here closes the popup, so create can be tapped again.
        CreateUsernameEvent event(GetEditText(_userNameTag));
        EventManager::GetInstance()->FireEvent(&event);
        return;
    }
    if (tag != _skipTag || _skipped) return;
    // Set before the login is completed, so that a further skip tap, even one arriving during that
    // call, stops at the check above.
    _skipped = true;
    // The skip completes the login once; the popup stays until the login screen goes away.
    LoginManager* login = LoginManager::GetInstance();
    if (!login->IsLoginComplete()) login->OnLoginComplete(false);
}
