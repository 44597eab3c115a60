/*
 * Builds a yes/no question from the GuessingPopupRows helpers and turns one tap into one answer.
 * init adds the header, then the buttons, and presents the result last; OnClickHandler later
 * passes the answer to the callback and closes the layer.
 */
#include "ContinueLater.h"

#include <new>

#include "GuessingPopupRows.h"
#include "game/ui/YesNoPopup.h"

namespace {

constexpr int kContinueLaterMessageSize = 6;
constexpr int kContinueLaterLongMessageSize = 5;

}  // namespace

ContinueLater* ContinueLater::create() {
    auto* popup = new (std::nothrow) ContinueLater();
    if (popup != nullptr && popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

ContinueLater::~ContinueLater() = default;

bool ContinueLater::init() {
    if (!cocos2d::Layer::init()) return false;
    using GuessingPopupRows::text;
    const std::string message = text("weekly_challenge.continue_menu.msg");
    // The length is counted in bytes, not letters: 55 bytes still get size 6, 56 bytes get size 5.
    const int size =
        message.size() > kLongMessageBytes ? kContinueLaterLongMessageSize : kContinueLaterMessageSize;
    _popupBuilder = std::make_unique<YesNoPopup>(nullptr, this, cocos2d::Vec2::ZERO);
    GuessingPopupRows::addHeader(*_popupBuilder, text("weekly_challenge.continue_menu.title"), message,
                                 "", size);
    GuessingPopupRows::addButtons(*_popupBuilder, text("yes_no_menu_item.cancel"),
                                  text("yes_no_menu_item.yes"));
    GuessingPopupRows::present(*_popupBuilder, *this);
    return true;
}

void ContinueLater::OnClickHandler(int, _typeofSubMenuItemAction action, cocos2d::Touch*, cocos2d::Event*) {
    if (_answered || (action != kActionYes && action != kActionNo)) return;
    // Set before the callback runs, so a tap that arrives while the callback works is already
    // turned away.
    _answered = true;
    // The opener may end the board that holds this popup: keep it alive until it has closed.
    retain();
    // The callback is moved out and the member cleared, so this popup no longer holds what the
    // callback captured once the handler returns.
    std::function<void(void*)> callback = std::move(_callback);
    _callback = nullptr;
    if (callback) callback(action == kActionYes ? this : nullptr);
    if (action == kActionYes) {
        GuessingPopupRows::closeAtOnce(*this);
    } else {
        GuessingPopupRows::closeZooming(*this);
    }
    release();
}
