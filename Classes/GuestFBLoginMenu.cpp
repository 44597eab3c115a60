/*
 * Shows a single menu row whose tap fires a FacebookLoginEvent; the login itself is left to
 * whoever handles that event. init builds the row in a MenuPopup that gets this layer as its
 * callback, and keeps the row's tag so that OnClickHandler can recognise it. create does not
 * consult CanShow, so a caller that cares has to ask first.
 */
#include "GuestFBLoginMenu.h"

#include "DisplaySettings.h"
#include "EventManager.h"
#include "FacebookImpl.h"
#include "FacebookLoginEvent.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "2d/Menu.h"
#include "game/ui/MenuPopup.h"

USING_NS_CC;

GuestFBLoginMenu* GuestFBLoginMenu::create() {
    auto* made = new (std::nothrow) GuestFBLoginMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool GuestFBLoginMenu::CanShow() {
    return GameSettings::IsGuest() && !FacebookImpl::GetInstance()->GetIsLoggedIn();
}

GuestFBLoginMenu::~GuestFBLoginMenu() {
    // The popup is still null when the base init failed, and deleting null does nothing.
    delete popup;
}

bool GuestFBLoginMenu::init() {
    if (!Layer::init()) return false;
    popup = new MenuPopup(this, this, Vec2::ZERO);
    LocalizationManager* texts = LocalizationManager::GetInstance();
    _textProperties style(Fonts::GOTHAM_BLACK, 10, Color3B(DisplaySettings::ColorFacebookBlue));
    rowTag = popup->AddItemWithTextAndIcons("MenuItem.png", texts->GetLanguageString("guestfblogin.title"),
                                            texts->GetLanguageString("find_friends_menu.tip_2"), style,
                                            "button_icon_facebook.png", "carat.png", kClipAll, Color3B::WHITE, true);
    // The node and its size are read after CreatePopup; the layer takes on that size so that it
    // measures the same as its row.
    popup->CreatePopup();
    addChild(popup->GetPopup(), 1);
    setContentSize(popup->GetPopupSize());
    return true;
}

void GuestFBLoginMenu::OnClickHandler(int tag, _typeofSubMenuItemAction, Touch*, Event*) {
    if (tag != rowTag) return;
    FacebookLoginEvent event;
    EventManager::GetInstance()->FireEvent<FacebookLoginEvent>(&event);
}
