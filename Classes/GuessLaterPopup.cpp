/*
 * Builds a yes/no popup from the shared guessing rows and turns the tapped button into one of two
 * endings. init fills a YesNoPopup that the layer owns and that is given this layer as its
 * callback, so taps arrive in OnClickHandler. That handler latches the first yes or no, tells the
 * opener, and then either zooms the popup away or removes it and winds up the active game.
 */
#include "GuessLaterPopup.h"

#include <new>

#include "GameDataManager.h"
#include "GuessingPopupRows.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "base/NotificationCenter.h"
#include "game/model/GameData.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/ui/YesNoPopup.h"

GuessLaterPopup* GuessLaterPopup::create() {
    auto* popup = new (std::nothrow) GuessLaterPopup();
    if (popup != nullptr && popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

GuessLaterPopup::~GuessLaterPopup() = default;

bool GuessLaterPopup::init() {
    if (!cocos2d::Layer::init()) return false;
    using GuessingPopupRows::text;
    _popupBuilder = std::make_unique<YesNoPopup>(nullptr, this, cocos2d::Vec2::ZERO);
    GuessingPopupRows::addHeader(*_popupBuilder, text("back_from_game.title"),
                                 text("back_from_game.message"));
    GuessingPopupRows::addButtons(*_popupBuilder, text("yes_no_menu_item.no"), text("yes_no_menu_item.yes"));
    GuessingPopupRows::present(*_popupBuilder, *this);
    return true;
}

void GuessLaterPopup::tellOpener() {
    // The member is emptied before the call, so a callback that comes back here finds nothing left
    // to run.
    std::function<void(void*)> callback = std::move(_callback);
    _callback = nullptr;
    if (callback) callback(nullptr);
}

void GuessLaterPopup::OnClickHandler(int, _typeofSubMenuItemAction action, cocos2d::Touch*, cocos2d::Event*) {
    if (_answered || (action != kActionYes && action != kActionNo)) return;
    _answered = true;
    tellOpener();
    if (action == kActionNo) {
        GuessingPopupRows::closeZooming(*this);
        return;
    }
    // Leaving the parent can drop the last reference to this layer, so nothing below touches a
    // member.
    GuessingPopupRows::closeAtOnce(*this);
    GameData* game = GameDataManager::GetInstance()->GetActiveGameData();
    // The game is fetched and reset before the active ID is cleared, because the lookup goes by
    // the active game.
    if (game == nullptr) game = VirusGameManager::GetInstance()->GetActiveVGameData();
    if (game != nullptr) game->ResetPendingPlayerData();
    GameDataManager::GetInstance()->SetActiveGameID("");
    VirusGameManager::GetInstance()->EndActiveVGame(false);
    cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::GuessLater);
}
