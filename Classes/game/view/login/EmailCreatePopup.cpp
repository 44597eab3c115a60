/*
 * Collects an e-mail address and an optional user name for a new account and sends them out as an
 * event. The init method lays out the rows from top to bottom and keeps their tags, by which
 * OnClickHandler picks the action. Closing, the social login and the forgotten-password path take
 * the dialog off the scene, while Play leaves it open. The address last used is read from
 * LoginManager and stored there again on the way to the password dialog.
 */
#include "game/view/login/EmailCreatePopup.h"

#include "DisplaySettings.h"
#include "EmailCreateEvent.h"
#include "EventManager.h"
#include "FacebookLoginEvent.h"
#include "Fonts.h"
#include "LoginManager.h"
#include "Util.h"
#include "game/ui/Popup.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/GetPasswordPopup.h"

namespace {

const cocos2d::Color3B kCreatePromptColour(132, 129, 128);
const cocos2d::Color3B kCreateFieldColour(213, 235, 242);

}  // namespace

EmailCreatePopup* EmailCreatePopup::create() {
    auto* popup = new (std::nothrow) EmailCreatePopup();
    if (popup != nullptr && popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

// The rows appear in the order they are added. The header takes kClipTop, the last row kClipBottom
// and those between kClipNone, so a new last row has to take over kClipBottom from the Facebook
// row.
bool EmailCreatePopup::init() {
    if (!cocos2d::Layer::init()) return false;
    MakeBuilder(0);
    const cocos2d::Color3B white = cocos2d::Color3B::WHITE;
    _textProperties title(Fonts::GOTHAM_BLACK, 11, white);
    _headerTag = _builder->AddHeaderWithTextAndOptions("36x96_blue.png", "36x96_blue_left.png",
                                                       AccountPopups::Text("email_create_menu.title"), title,
                                                       "", "button_close_up.png", kClipTop, white);
    _textProperties prompt(Fonts::GOTHAMNARROW_MEDIUM, 7, kCreatePromptColour);
    _builder->AddText("MenuItem.png", AccountPopups::Text("email_create_menu.email_prompt"), prompt,
                      kClipNone, white, false, 1.0f);
    _textProperties hint(Fonts::GOTHAMNARROW_MEDIUM, 7, cocos2d::Color3B(246, 246, 246));
    _emailTag = _builder->AddEditControl("MenuItem.png", "left_stretcher.png",
                                         AccountPopups::Text("email_create_menu.email_hint"), hint, kClipNone,
                                         cocos2d::ui::EditBox::InputMode::EMAIL_ADDRESS, white,
                                         kCreateFieldColour, false, 1.0f, kPaddingCentre);
    const std::string current = LoginManager::GetInstance()->GetCurrentEmailAddress();
    // Without a known address the field is left as it was made.
    if (!current.empty()) _builder->SetEditText(_emailTag, current);
    _builder->AddText("MenuItem.png", AccountPopups::Text("email_create_menu.username_prompt"), prompt,
                      kClipNone, white, false, 1.0f);
    _userNameTag = _builder->AddEditControl("MenuItem.png", "left_stretcher.png",
                                            AccountPopups::Text("email_create_menu.username_hint"), hint,
                                            kClipNone, cocos2d::ui::EditBox::InputMode::SINGLE_LINE, white,
                                            kCreateFieldColour, false, 1.0f, kPaddingCentre);
    // A text row holding a single space, which serves as a gap between the name field and the
    // separator.
    _builder->AddText("MenuItem.png", " ", hint, kClipNone, white, false, 1.0f);
    _builder->AddItemSeperator("left_stretcher.png", white);
    _textProperties play(Fonts::GOTHAM_BLACK, 12, cocos2d::Color3B(DisplaySettings::ColorSkyBlue));
    _playTag = _builder->AddItemWithText("MenuItem.png", AccountPopups::Text("email_create_menu.play"), play,
                                         kClipNone, white, true);
    _builder->AddItemSeperator("left_stretcher.png", white);
    _textProperties other(Fonts::GOTHAM_BLACK, 12, cocos2d::Color3B(DisplaySettings::ColorDefaultGray));
    _forgotTag =
        _builder->AddItemWithText("MenuItem.png", AccountPopups::Text("email_create_menu.forgot_password"),
                                  other, kClipNone, white, true);
    _builder->AddItemSeperator("left_stretcher.png", white);
    _socialTag = _builder->AddItemWithText("MenuItem.png", AccountPopups::Text("email_create_menu.facebook"),
                                           other, kClipBottom, white, true);
    Finish();
    // Set last, once every tag is known. The tags start at 0, so a callback with tag 0 arriving
    // earlier would match the header's and close the dialog.
    _ready = true;
    return true;
}

void EmailCreatePopup::OnClickHandler(int tag, _typeofSubMenuItemAction, cocos2d::Touch*, cocos2d::Event*) {
    if (!_ready) return;
    if (tag == _headerTag) {
        // This takes the dialog itself off the scene as well. It still exists until the end of the
        // frame, so the handler can go on and return normally.
        AccountPopups::RemoveFromRunningScene();
        AccountPopups::ShowLoginChoices();
        return;
    }
    if (tag == _playTag) return Play();
    if (tag == _socialTag) {
        // The dialog is removed before the event is fired, so listeners find it already off the
        // scene.
        AccountPopups::RemoveSafely(this);
        FacebookLoginEvent event;
        EventManager::GetInstance()->FireEvent(&event);
        return;
    }
    if (tag == _forgotTag) OpenForgotPassword();
}

void EmailCreatePopup::Play() {
    // Trimming comes before the check, so input made only of spaces counts as a blank address.
    // AcceptsEmail has already told the player the reason when it returns false.
    const std::string email = Util::TrimWhiteSpace(GetEditText(_emailTag));
    if (!AccountPopups::AcceptsEmail(email)) return;
    EmailCreateEvent event(email, GetEditText(_userNameTag));
    EventManager::GetInstance()->FireEvent(&event);
}

void EmailCreatePopup::OpenForgotPassword() {
    // The address is stored as typed, without a check, so that an unfinished one is kept too; init
    // fills it in when this dialog is next opened.
    LoginManager::GetInstance()->SetCurrentEmailAddress(GetEditText(_emailTag).c_str());
    GetPasswordPopup* next = GetPasswordPopup::create(true);
    // The parent has to be read before the removal, which clears it. The password dialog then goes
    // on that same node with the shared z-order and tag, so later hand-overs can find it.
    cocos2d::Node* scene = getParent();
    AccountPopups::RemoveSafely(this);
    if (next != nullptr && scene != nullptr)
        scene->addChild(next, AccountPopups::kZOrder, AccountPopups::kTag);
}
