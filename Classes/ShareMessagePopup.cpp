/*
 * Shows a popup with an editable share message and reports the answer once through a callback.
 * init builds the rows and keeps the tag of the edit row, which the text getter and setter need,
 * so they work only after it has succeeded. OnClickHandler then hides the popup, runs the callback
 * and closes.
 */
#include "ShareMessagePopup.h"

#include <new>

#include "Fonts.h"
#include "GuessingPopupRows.h"
#include "SocialShareHelper.h"
#include "game/ui/YesNoPopup.h"

namespace {

const cocos2d::Color3B kEditColour(213, 235, 242);
constexpr float kEditRowHeight = 1.4f;

}  // namespace

ShareMessagePopup* ShareMessagePopup::create() {
    auto* popup = new (std::nothrow) ShareMessagePopup();
    if (popup != nullptr && popup->init()) {
        popup->autorelease();
        return popup;
    }
    // Reached with null or with a popup whose init failed; deleting null does nothing.
    delete popup;
    return nullptr;
}

ShareMessagePopup::~ShareMessagePopup() = default;

bool ShareMessagePopup::init() {
    if (!cocos2d::Layer::init()) return false;
    using GuessingPopupRows::text;
    _popupBuilder = std::make_unique<YesNoPopup>(nullptr, this, cocos2d::Vec2::ZERO);
    const std::string title = SocialShareHelper::GetMessageInputTitle();
    GuessingPopupRows::addHeader(*_popupBuilder, "Facebook Share", title);
    _textProperties style(Fonts::GOTHAM_BLACK, 5, cocos2d::Color3B::GRAY);
    _editRowTag = _popupBuilder->AddEditControl("MenuItem.png", "left_stretcher.png", "", style, kClipNone,
                                                cocos2d::ui::EditBox::InputMode::ANY, cocos2d::Color3B::WHITE,
                                                kEditColour, false, kEditRowHeight, kPaddingCentre);
    GuessingPopupRows::addButtons(*_popupBuilder, text("account_settings_screen.cancel"),
                                  text("fb_invite_screen.share"));
    GuessingPopupRows::present(*_popupBuilder, *this);
    return true;
}

void ShareMessagePopup::setMessageText(std::string text) {
    _popupBuilder->SetEditText(_editRowTag, std::move(text));
}

std::string ShareMessagePopup::getMessageText() {
    return _popupBuilder->GetEditText(_editRowTag);
}

void ShareMessagePopup::OnClickHandler(int, _typeofSubMenuItemAction action, cocos2d::Touch*,
                                       cocos2d::Event*) {
    // Only the first yes or no counts; later taps and other actions are ignored.
    if (_answered || (action != kActionYes && action != kActionNo)) return;
    _answered = true;
    setVisible(false);
    // Moved out first, so the member is already empty while the callback runs.
    std::function<void(void*)> callback = std::move(_callback);
    _callback = nullptr;
    // Yes passes the popup, so the receiver can still read getMessageText; no passes null. Closing
    // has to come after this call.
    if (callback) callback(action == kActionYes ? this : nullptr);
    if (action == kActionYes) {
        GuessingPopupRows::closeAtOnce(*this);
        return;
    }
    GuessingPopupRows::closeZooming(*this);
}
