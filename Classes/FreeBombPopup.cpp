/*
 * Puts up a yes/no popup with localised rows and acts on its answer. init() gives the builder this
 * layer as the receiver of button taps, so a tap comes back to OnClickHandler(), which takes the
 * first yes or no and closes the layer. Yes also starts the bomb video when one is available.
 */
#include "FreeBombPopup.h"

#include <new>

#include "AdManager.h"
#include "BlitzquizManager.h"
#include "Fonts.h"
#include "GameDataManager.h"
#include "GuessingPopupRows.h"
#include "VirusGameManager.h"
#include "XTracker.h"
#include "game/ui/YesNoPopup.h"

namespace {

// The timed mode's challenge of special-event drawings.
constexpr int kEventChallengeMode = 2;

}  // namespace

FreeBombPopup* FreeBombPopup::create() {
    auto* popup = new (std::nothrow) FreeBombPopup();
    // When init() fails, control falls through to the delete below, which does nothing for a null
    // pointer.
    if (popup != nullptr && popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

FreeBombPopup::~FreeBombPopup() = default;

bool FreeBombPopup::init() {
    if (!cocos2d::Layer::init()) return false;
    using GuessingPopupRows::text;
    _popupBuilder = std::make_unique<YesNoPopup>(nullptr, this, cocos2d::Vec2::ZERO);
    GuessingPopupRows::addHeader(*_popupBuilder, text("want_bomb_menu.title"), text("want_bomb_menu.message"),
                                 Fonts::GOTHAMNARROW_BOOK);
    GuessingPopupRows::addButtons(*_popupBuilder, text("yes_no_menu_item.no"), text("yes_no_menu_item.yes"));
    GuessingPopupRows::present(*_popupBuilder, *this);
    return true;
}

const char* FreeBombPopup::videoSource() {
    // An active game in either manager wins over the challenge mode: with mode 2 and a game open,
    // the result is still "guess_popup".
    if (GameDataManager::GetInstance()->GetActiveGameData() != nullptr ||
        VirusGameManager::GetInstance()->GetActiveVGameData() != nullptr) {
        return "guess_popup";
    }
    return BlitzquizManager::GetInstance()->GetChallengeMode() == kEventChallengeMode ? "blitz_quiz_event"
                                                                                      : "blitz_quiz_prompt";
}

void FreeBombPopup::OnClickHandler(int, _typeofSubMenuItemAction action, cocos2d::Touch*, cocos2d::Event*) {
    // Other actions return before _answered is set, so they don't use up the one answer. A second
    // tap while the popup zooms away stops here too.
    if (_answered || (action != kActionYes && action != kActionNo)) return;
    _answered = true;
    if (action == kActionNo) {
        GuessingPopupRows::closeZooming(*this);
        return;
    }
    // Closing releases the parent's reference; the popup lives until this handler returns.
    retain();
    // With no video available, yes logs and plays nothing and just closes the popup.
    if (AdManager::IsBombAdAvailable()) {
        XTracker::GetTracker()->LogCount("adcolony", "bombvideo", "guess_popup");
        AdManager::PlayBombRewardAd(videoSource());
        AdManager::setShowW2EDelayedGuessAdSeen();
    }
    GuessingPopupRows::closeAtOnce(*this);
    release();
}
