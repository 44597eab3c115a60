/*
 * Shows a one-row popup and answers taps on it: init builds the row and keeps its tag, and
 * OnClickHandler checks a tap against that tag before it opens the create-game popup or an error.
 */
#include "StartGameMenu.h"

#include "CreateGamePopup.h"
#include "Fonts.h"
#include "GameConstants.h"
#include "GameListManager.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "2d/Scene.h"
#include "game/ui/ErrorPopup.h"
#include "2d/Menu.h"
#include "game/ui/MenuPopup.h"

USING_NS_CC;

StartGameMenu* StartGameMenu::create() {
    auto* made = new (std::nothrow) StartGameMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

StartGameMenu::~StartGameMenu() {
    // The layer owns this object, made with new in init. It is still null when Layer::init failed,
    // and deleting null does nothing.
    delete popup;
}

bool StartGameMenu::init() {
    if (!Layer::init()) return false;
    popup = new MenuPopup(this, this, Vec2::ZERO);
    _textProperties style(Fonts::GOTHAM_BLACK, 10, Color3B(0, 184, 56));
    rowTag = popup->AddItemWithTextAndIcons(
        "MenuItem.png", LocalizationManager::GetInstance()->GetLanguageString("current_games_menu.start_game"), "",
        style, "button_icon_addgame.png", "", kClipAll, Color3B::WHITE, true);
    popup->CreatePopup();
    addChild(popup->GetPopup(), 1);
    setContentSize(popup->GetPopupSize());
    return true;
}

void StartGameMenu::OnClickHandler(int tag, _typeofSubMenuItemAction, Touch*, Event*) {
    if (tag != rowTag) return;
    GameListManager* lists = GameListManager::GetInstance();
    // The limit applies only when a local list state is found. With a limit of 5, a player who
    // already has 5 active games gets the error.
    if (lists->FindLocalGameListState() != nullptr &&
        static_cast<unsigned>(lists->GetActiveGames().size()) >= GameConstants::GetMaxNumGamesLimit()) {
        ErrorPopup::ShowErrorMessage("errors.too_many_local_games", nullptr, EP_Standard);
        return;
    }
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr) return;
    if (CreateGamePopup* created = CreateGamePopup::create()) scene->addChild(created, 5, 10);
}
