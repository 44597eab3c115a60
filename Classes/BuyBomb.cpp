/*
 * Asks a yes-or-no question and acts on the first answer. init has the shared row helpers fill a
 * YesNoPopup that reports back to this layer; OnClickHandler then tells the opener, opens the shop
 * on yes and closes the popup.
 */
#include "BuyBomb.h"

#include <new>

#include "Fonts.h"
#include "GuessingPopupRows.h"
#include "WordSelectNewController.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/YesNoPopup.h"

BuyBomb* BuyBomb::create() {
    auto* popup = new (std::nothrow) BuyBomb();
    if (popup != nullptr && popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

BuyBomb::~BuyBomb() = default;

bool BuyBomb::init() {
    if (!cocos2d::Layer::init()) return false;
    using GuessingPopupRows::text;
    _popupBuilder = std::make_unique<YesNoPopup>(nullptr, this, cocos2d::Vec2::ZERO);
    GuessingPopupRows::addHeader(*_popupBuilder, text("out_of_bombs_menu.title"),
                                 text("out_of_bombs_menu.message"), Fonts::GOTHAMNARROW_BOOK);
    GuessingPopupRows::addButtons(*_popupBuilder, text("yes_no_menu_item.no"), text("yes_no_menu_item.yes"));
    GuessingPopupRows::present(*_popupBuilder, *this);
    return true;
}

void BuyBomb::OnClickHandler(int, _typeofSubMenuItemAction action, cocos2d::Touch*, cocos2d::Event*) {
    // Other actions do not use up the answer. The flag is set before the callback runs, so a tap
    // arriving meanwhile does nothing.
    if (_answered || (action != kActionYes && action != kActionNo)) return;
    _answered = true;
    // The opener's handler may remove this popup; it lives until this handler returns.
    retain();
    if (_callback) {
        // Moved to a local first, so the call does not depend on the member, which the opener may
        // set anew while it runs. The explicit null is needed because a moved-from function has no
        // defined content.
        std::function<void(void*)> callback = std::move(_callback);
        _callback = nullptr;
        callback(nullptr);
    }
    if (action == kActionNo) {
        GuessingPopupRows::closeZooming(*this);
    } else {
        openBombShop();
        GuessingPopupRows::closeAtOnce(*this);
    }
    release();
}

void BuyBomb::openBombShop() {
    auto* registry = Model::sharedModel();
    // Without a gameboard no shop opens, yet the popup still closes.
    if (!registry->hasInstance(Model::GAMEBOARD)) return;
    auto* model = registry->get<GameboardModel>(Model::GAMEBOARD);
    if (model == nullptr) return;
    // The board under the popup resumes after the shop; the word choice starts again as it always does.
    if (dynamic_cast<WordSelectNewController*>(model->getCurrentController()) == nullptr)
        model->setReturningFromShop(true);
    // Comes after the resume mark, so the mark is already in place when the state changes.
    model->setState(GameboardModel::STATE_BOMB_SHOP, true, true);
}
