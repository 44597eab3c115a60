/*
 * Asks the player to confirm before logging out. init builds a two-button popup that reports its
 * taps back to this layer and lays it over a half-transparent shade; the first yes or no takes the
 * layer off the screen. On yes the handler then fires the event that closes the account settings,
 * fires the logout event and last switches the game board model to its login state.
 */
#include "LogoutConfirmation.h"

#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "CloseAccntSettingsMenuEvent.h"
#include "EventManager.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "LogoutClickedEvent.h"
#include "base/Director.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/YesNoPopup.h"

USING_NS_CC;

LogoutConfirmation* LogoutConfirmation::create() {
    auto* made = new (std::nothrow) LogoutConfirmation();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

// The popup builder is held by a plain pointer, so it is deleted by hand. The node it built is a
// child, which the layer lets go of later, in the base destructor.
LogoutConfirmation::~LogoutConfirmation() {
    delete _popup;
}

bool LogoutConfirmation::init() {
    if (!Layer::init()) return false;
    LocalizationManager* texts = LocalizationManager::GetInstance();
    // The builder gets this layer as its callback, so taps come in through OnClickHandler.
    _popup = new YesNoPopup(nullptr, this, Vec2::ZERO);
    _multiLineItemText header;
    header.line1 = texts->GetLanguageString("logout_confirmation_menu.title");
    header.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    header.line1Style.shadowEnabled = true;
    header.line1Style.shadowColor = Color4B::BLACK;
    header.line2 = texts->GetLanguageString("logout_confirmation_menu.message");
    header.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 6, Color3B::WHITE);
    _popup->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png", "",
                                       header, kClipTop, Color3B::WHITE, false);
    _textProperties button(Fonts::GOTHAM_BLACK, 9, Color3B::WHITE);
    _textProperties yes = button;
    _popup->AddItemWithButtonsLeftRight("MenuItem.png", texts->GetLanguageString("yes_no_menu_item.no"),
                                        texts->GetLanguageString("yes_no_menu_item.yes"), button, yes,
                                        kClipBottom);
    _popup->CreatePopup();
    const Size window = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(Color4B(1, 21, 37, 125), window.width, window.height));
    addChild(_popup->GetPopup(), 2);
    return true;
}

void LogoutConfirmation::OnClickHandler(int, _typeofSubMenuItemAction action, Touch*, Event*) {
    // Other actions leave the question open. A second tap that arrives before the layer is gone
    // finds _answered set, so the logout events go out once at most.
    if (_answered || (action != kActionYes && action != kActionNo)) return;
    _answered = true;
    removeSafely();
    if (action == kActionNo) return;
    CloseAccntSettingsMenuEvent closing;
    EventManager::GetInstance()->FireEvent(&closing);
    LogoutClickedEvent logout;
    EventManager::GetInstance()->FireEvent(&logout);
    // Without a board model the events still go out and only the switch to the login state is
    // skipped.
    if (auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD))
        board->setState(GameboardModel::STATE_LOGIN, true, true);
}

// The builder that reported the tap lives as long as this layer: it goes at the end of the frame.
void LogoutConfirmation::removeSafely() {
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
}
