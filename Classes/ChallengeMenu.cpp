/*
 * Builds a one-row popup layer and turns a tap on that row into a change of the gameboard's state.
 * init() reads the event flag once, chooses the icon and second line from it, and keeps the tag
 * the row was given. OnClickHandler() later compares each tap with that tag.
 */
#include "ChallengeMenu.h"

#include <new>

#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "Game.h"
#include "KDEventsManager.h"
#include "LocalizationManager.h"
#include "OnlineImageSprite.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/_textProperties.h"

using namespace cocos2d;

ChallengeMenu* ChallengeMenu::create() {
    auto* made = new (std::nothrow) ChallengeMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

ChallengeMenu::~ChallengeMenu() {
    // The builder is held by a plain pointer and freed here, also when create() deletes a layer
    // whose init() failed halfway.
    delete m_popup;
}

// While a special event runs the row shows its downloaded icon (kept for later runs) and the event's
// line; otherwise the trophy and the weekly line.
bool ChallengeMenu::init() {
    if (!Layer::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    LocalizationManager* texts = LocalizationManager::GetInstance();
    m_popup = new MenuPopup(this, this, Vec2::ZERO);
    _textProperties style(Fonts::GOTHAM_BLACK, 10, Color3B(DisplaySettings::ColorDefaultGray));
    m_event = KDEventsManager::IsEventsEnabled();
    Sprite* icon = nullptr;
    if (m_event) {
        OnlineImageSprite* online = OnlineImageSprite::create();
        // The address the events document's parse fetched the icon from, so the row finds it cached.
        m_iconURL = KDEventsManager::GetEventIconURL();
        if (online != nullptr && !m_iconURL.empty()) online->loadImage(m_iconURL, true);
        icon = online;
    } else {
        icon = Sprite::createWithSpriteFrameName("trophy_button_icon.png");
    }
    // Without an icon the row is not built at all, and create() returns null.
    if (icon == nullptr) return false;
    m_rowTag = m_popup->AddItemWithTextAndIcons(
        "MenuItem_yellow.png", texts->GetLanguageString("weekly_challenge.menu.row"),
        texts->GetLanguageString(m_event ? "weekly_challenge.main_menu.s3" : "weekly_challenge.main_menu.s1"),
        style, icon, "carat.png", kClipAll, Color3B::WHITE, true);
    m_popup->CreatePopup();
    addChild(m_popup->GetPopup(), 1);
    setContentSize(m_popup->GetPopupSize());
    return true;
}

void ChallengeMenu::OnClickHandler(int tag, _typeofSubMenuItemAction, Touch*, Event*) {
    // m_rowTag starts at -1, so the second test keeps a tap reported with -1 from matching a row
    // that was never added.
    if (tag != m_rowTag || m_rowTag < 0) return;
    // The timer starts before the state change so that the measured time includes the switch
    // itself.
    Game::kd_debug_ts_start(kLoadTimer);
    Model::sharedModel()
        ->get<GameboardModel>(Model::GAMEBOARD)
        ->setState(GameboardModel::STATE_CHALLENGE_DASHBOARD, true, true);
}
