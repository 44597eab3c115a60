/*
 * Builds a one-row popup inside a layer and moves the game to the badge state when that row is
 * tapped. The tag stored while building the row is what the click handler compares with, so a tap
 * under another tag does nothing. The layer is its own popup's callback and owns the popup object.
 */
#include "BadgesMenu.h"

#include <new>

#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GCPlayManager.h"
#include "LocalNotificationManager.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/MenuPopup.h"

BadgesMenu* BadgesMenu::create() {
    auto* made = new (std::nothrow) BadgesMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    // Reached with null when the allocation failed, which delete accepts, or with a layer whose
    // init failed.
    delete made;
    return nullptr;
}

BadgesMenu::~BadgesMenu() = default;

bool BadgesMenu::init() {
    if (!cocos2d::Layer::init()) return false;
    popup = std::make_unique<MenuPopup>(this, this, cocos2d::Vec2::ZERO);
    _textProperties style(Fonts::GOTHAM_BLACK, 10, cocos2d::Color3B(DisplaySettings::ColorDefaultGray));
    // Both texts are shown as written.
    rowTag = popup->AddItemWithTextAndIcons("MenuItem.png", "badges", "complete them for big rewards!", style,
                                            "button_orange_achievements.png", "carat.png", kClipAll,
                                            cocos2d::Color3B(255, 255, 255), true);
    // The popup's node and size are taken only after this call, once the row is in.
    popup->CreatePopup();
    addChild(popup->GetPopup(), 1);
    setContentSize(popup->GetPopupSize());
    return true;
}

void BadgesMenu::OnClickHandler(int tag, _typeofSubMenuItemAction, cocos2d::Touch*, cocos2d::Event*) {
    if (tag != rowTag) return;
    Model::sharedModel()
        ->get<GameboardModel>(Model::GAMEBOARD)
        ->setState(GameboardModel::STATE_BADGES, true, true);
    if (LocalNotificationManager::IsGameServicesEnabled()) GCPlayManager::GetInstance()->ShowAchievements();
}
