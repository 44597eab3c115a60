/*
 * Shows a yes/no popup and reports the answer in two ways: through the optional callback and, on
 * yes, by a notification. init builds the card and OnClickHandler handles the first valid answer.
 */
#include "GiveUp.h"

#include <new>

#include "GuessingPopupRows.h"
#include "base/NotificationCenter.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/ui/YesNoPopup.h"

GiveUp* GiveUp::create() {
    auto* popup = new (std::nothrow) GiveUp();
    if (popup != nullptr && popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

GiveUp::~GiveUp() = default;

bool GiveUp::init() {
    if (!cocos2d::Layer::init()) return false;
    using GuessingPopupRows::text;
    _popupBuilder = std::make_unique<YesNoPopup>(nullptr, this, cocos2d::Vec2::ZERO);
    GuessingPopupRows::addHeader(*_popupBuilder, text("give_up_menu.title"), text("give_up_menu.message"));
    GuessingPopupRows::addButtons(*_popupBuilder, text("yes_no_menu_item.no"), text("yes_no_menu_item.yes"));
    GuessingPopupRows::present(*_popupBuilder, *this);
    return true;
}

void GiveUp::OnClickHandler(int, _typeofSubMenuItemAction action, cocos2d::Touch*, cocos2d::Event*) {
    // Both answers pass this gate once, so the callback cannot run twice for one popup.
    if (_answered || (action != kActionYes && action != kActionNo)) return;
    _answered = true;
    if (action == kActionNo) {
        if (_callback) _callback(nullptr);
        GuessingPopupRows::closeZooming(*this);
        return;
    }
    // Called before closing, so the opener receives a popup that has not yet been taken down.
    if (_callback) _callback(this);
    // Keeps this popup alive until the post is done; closing releases the parent's reference.
    retain();
    GuessingPopupRows::closeAtOnce(*this);
    // Posted after closing, so observers run when the popup has already been told to go. The
    // reference taken above is given back last.
    cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::Pass);
    release();
}
