/*
 * Shows one popup row with a toggle for receiving random games. The row's first state comes from
 * VirusGameManager, and a tap returns through OnClickHandler, which reverses the choice stored
 * there and logs the change. The menu keeps no copy of the choice.
 */
#include "VirusGamesOptInOutMenu.h"

#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "VirusGameManager.h"
#include "XTracker.h"
#include "game/ui/MenuPopup.h"

USING_NS_CC;

VirusGamesOptInOutMenu* VirusGamesOptInOutMenu::create() {
    auto* made = new (std::nothrow) VirusGamesOptInOutMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

// The popup helper is owned here; the node it built is a child of the layer and goes with it.
VirusGamesOptInOutMenu::~VirusGamesOptInOutMenu() {
    delete popup;
}

bool VirusGamesOptInOutMenu::init() {
    if (!Layer::init()) return false;
    popup = new MenuPopup(this, this, Vec2::ZERO);
    LocalizationManager* texts = LocalizationManager::GetInstance();
    _multiLineItemText lines;
    lines.line1 = texts->GetLanguageString("random game");
    lines.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 9, Color3B(DisplaySettings::ColorSkyBlue));
    lines.line2 = texts->GetLanguageString("turn off to stop receiving random games");
    lines.line2Style =
        _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 6, Color3B(DisplaySettings::ColorLightGray));
    lines.line3Style = lines.line2Style;
    // The manager stores opting out, the switch shows taking part, hence the negation.
    const bool on = !VirusGameManager::GetInstance()->IsUserOptedOut();
    // The tag is kept to tell this row's toggle from other actions in the handler.
    rowTag = popup->AddItemWithMultilineTextAndToggleIcon(
        "MenuItem.png", lines, "switch_off.png", "switch_on.png", on, kClipAll, Color3B::WHITE, true);
    popup->CreatePopup();
    addChild(popup->GetPopup(), 1);
    setContentSize(popup->GetPopupSize());
    return true;
}

// The popup has already flipped the switch's picture when it reports the toggle.
void VirusGamesOptInOutMenu::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    if (tag != rowTag || action != kActionToggle) return;
    VirusGameManager* games = VirusGameManager::GetInstance();
    // Read before the change, because both the new value and the log entry depend on it.
    const bool wasOptedOut = games->IsUserOptedOut();
    games->SetUserOptedOut(!wasOptedOut);
    XTracker::GetTracker()->LogCount("flows", "settings", "virus_opt",
                                     wasOptedOut ? "opted_out" : "opted_int", nullptr, nullptr, 0);
}
