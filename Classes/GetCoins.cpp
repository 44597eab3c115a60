/*
 * Shows a yes/no popup and, on yes, sends the game to the coin shop. init builds the card through
 * GuessingPopupRows with this layer as the callback, and the answer comes back to OnClickHandler.
 */
#include "GetCoins.h"

#include <new>

#include "Fonts.h"
#include "GuessingPopupRows.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/YesNoPopup.h"

GetCoins* GetCoins::create() {
    auto* popup = new (std::nothrow) GetCoins();
    if (popup != nullptr && popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

GetCoins::~GetCoins() = default;

bool GetCoins::init() {
    if (!cocos2d::Layer::init()) return false;
    using GuessingPopupRows::text;
    _popupBuilder = std::make_unique<YesNoPopup>(nullptr, this, cocos2d::Vec2::ZERO);
    GuessingPopupRows::addHeader(*_popupBuilder, text("out_of_coins_menu.title"),
                                 text("out_of_coins_menu.message"), Fonts::GOTHAMNARROW_MEDIUM);
    GuessingPopupRows::addButtons(*_popupBuilder, text("yes_no_menu_item.no"), text("yes_no_menu_item.yes"));
    GuessingPopupRows::present(*_popupBuilder, *this);
    return true;
}

void GetCoins::OnClickHandler(int, _typeofSubMenuItemAction action, cocos2d::Touch*, cocos2d::Event*) {
    // Other actions are ignored without using up the answer; the first yes or no sets the flag, so
    // a second tap cannot open the shop twice.
    if (_answered || (action != kActionYes && action != kActionNo)) return;
    _answered = true;
    if (action == kActionNo) {
        GuessingPopupRows::closeZooming(*this);
        return;
    }
    // Closing releases the parent's reference; the popup lives until this handler returns.
    retain();
    GuessingPopupRows::closeAtOnce(*this);
    auto* registry = Model::sharedModel();
    // Asks whether the model exists before fetching it, so without a gameboard the popup just
    // closes.
    if (registry->hasInstance(Model::GAMEBOARD)) {
        if (auto* model = registry->get<GameboardModel>(Model::GAMEBOARD))
            model->setState(GameboardModel::STATE_COIN_SHOP, true, true);
    }
    // May destroy this popup, so nothing after it may touch a member.
    release();
}
