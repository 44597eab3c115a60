/*
 * Builds a popup list with a row for each loaded game, latest activity first, and answers taps on
 * those rows. Building stores the tag of a row with its game id; a tap brings the tag back and so
 * finds the game to erase, nudge or, after a confirmation popup, delete. Removals change the local
 * game list and fire a refresh event rather than taking the row out here. When image caching
 * completes, the list is torn down and rebuilt from the game list manager, which makes the old
 * tags invalid.
 */
#include "TheirTurnsMenu.h"

#include <algorithm>

#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "BlitzquizManager.h"
#include "CommandManager.h"
#include "DeleteConfirmationPopup.h"
#include "EventManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GamesListRows.h"
#include "ImageCachingCompleteEvent.h"
#include "LayoutMainScreenEvent.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "MainScreenUIRefreshEvent.h"
#include "StringFormatter.h"
#include "UserManager.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "YourTurnsMenu.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/model/UserData.h"
#include "game/ui/MenuPopup.h"

USING_NS_CC;

namespace {

std::string Text(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// "LastMoveTime", else "CreationTime", else now.
int32_t ShownTime(const GameData& game) {
    // Zero counts as unset. With neither time set the row shows an age of about zero instead of
    // one counted from time zero.
    if (game.GetLastMoveTime() != 0) return game.GetLastMoveTime();
    if (game.GetCreationTime() != 0) return game.GetCreationTime();
    return YondelServer::GetNow();
}

}  // namespace

// Works the opposite way to its name: addGameRow logs a turn only while this is false, and init
// sets it to true once a list has been built. Being static, it also keeps later menus and rebuilds
// from logging the same turns again.
bool TheirTurnsMenu::ShouldTrackTheirsTurn = false;

// The entries are borrowed: they are read while the rows are built and their ids are copied, so
// they need not outlive this call. An empty list still yields a valid layer, for which isEmpty()
// is true.
TheirTurnsMenu* TheirTurnsMenu::create(std::vector<Entry*> games) {
    auto* made = new (std::nothrow) TheirTurnsMenu();
    if (made != nullptr && made->init(std::move(games))) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

// Registered here rather than in init, so that it pairs with the destructor even when init fails
// and create deletes the object.
TheirTurnsMenu::TheirTurnsMenu() {
    EventManager::GetInstance()->RegisterForEvent(this, &TheirTurnsMenu::OnImageCachingCompleteEvent);
}

TheirTurnsMenu::~TheirTurnsMenu() {
    delete menuPopup;
    EventManager::GetInstance()->UnRegisterForEvent(this, &TheirTurnsMenu::OnImageCachingCompleteEvent);
}

// Orders by descending time, so 300, 500 and a game that is not loaded (0) come out as 500, 300,
// 0. The comparison must stay strict: std::sort requires that two equal times compare false both
// ways.
bool TheirTurnsMenu::lastTimeCompareReverse(const Entry* a, const Entry* b) {
    const GameData* ga = GameDataManager::GetInstance()->GetGameData(a->id);
    const GameData* gb = GameDataManager::GetInstance()->GetGameData(b->id);
    const int32_t ta = ga != nullptr ? GamesListRows::LastActivity(*ga) : 0;
    const int32_t tb = gb != nullptr ? GamesListRows::LastActivity(*gb) : 0;
    return ta > tb;
}

// Also serves as the rebuild step. It overwrites menuPopup without releasing it, so Clear has to
// run before a second call.
bool TheirTurnsMenu::init(std::vector<Entry*> games) {
    if (!Layer::init()) return false;
    // Leaves menuPopup null, which is what isEmpty() tests, and leaves the tracking flag as it
    // was.
    if (games.empty()) return true;
    menuPopup = new MenuPopup(this, this, Vec2::ZERO);
    menuPopup->setIsSoundEnabled(false);
    _textProperties title = GamesListRows::TitleStyle();
    menuPopup->AddHeaderWithText2("36x96_yellow.png", "36x96_yellow_left.png", Text("their_move_menu.title"), title,
                                  kClipTop, Color3B::WHITE);
    menuPopup->AddHeaderItemSeperator("left_stretcher.png", Color3B::WHITE);
    // Sorting has to come before the loop, which treats the final position as the bottom row: that
    // one gets the bottom clip and no separator after it.
    std::sort(games.begin(), games.end(), lastTimeCompareReverse);
    for (size_t i = 0; i < games.size(); ++i) addGameRow(*games[i], i + 1 == games.size());
    menuPopup->CreatePopup();
    addChild(menuPopup->GetPopup(), 1);
    setContentSize(menuPopup->GetPopupSize());
    // Set after the loop because addGameRow tests it for each row; set earlier, it would silence
    // the first list as well.
    ShouldTrackTheirsTurn = true;
    return true;
}

void TheirTurnsMenu::addGameRow(const Entry& entry, bool last) {
    GameData* game = GameDataManager::GetInstance()->GetGameData(entry.id);
    if (game == nullptr) return;
    // May be null while the user record is not loaded. The row is still built, with the generic
    // picture, and no picture is requested.
    UserData* opponent = UserManager::GetInstance()->GetUserData(entry.opponent);
    _multiLineItemText texts;
    texts.line1 = GamesListRows::FirstLine(opponent);
    texts.line1Style = GamesListRows::NameStyle();
    texts.line2 = Text(entry.markedForDelete ? "menu_action_button.ended_text" : "menu_action_button.waiting_text");
    // Expiry wins over both texts chosen above, so a game that is marked for deletion and expired
    // reads as expired.
    if (game->IsExpired()) texts.line2 = Text("menu_action_button.expired_text");
    texts.line2Style = GamesListRows::DetailStyle();
    const int mode = game->GetGameMode();
    // All the conditions must hold: a game of mode 4, or one marked for deletion, gets no nudge
    // button even if the game itself would allow a nudge.
    const bool nudge = mode >= 1 && mode <= 3 && !entry.markedForDelete && game->IsNudgeAvailable();
    const std::string option = nudge ? "button_nudge_up.png" : "";
    const int32_t shown = ShownTime(*game);
    char age[128] = {0};
    StringFormatter::AgeToString(shown, YondelServer::GetNow(), age, sizeof(age));
    texts.line3 = age;
    texts.line3Style = GamesListRows::DetailStyle();
    const std::string streak = std::to_string(game->GetCurrentStreak());
    const _typeClip clip = last ? kClipBottom : kClipNone;

    Sprite* picture = nullptr;
    if (opponent != nullptr) {
        const uint64_t socialId = GamesListRows::SocialId(*opponent);
        const uint64_t lookedUp = last ? opponent->GetFacebookID() : socialId;
        // A picture that is not cached is only requested here, and the row goes up with the
        // generic one. OnImageCachingCompleteEvent rebuilds the rows later, which gives them
        // another chance to find it.
        if (GamesListRows::HasCachedPicture(lookedUp)) {
            picture = GamesListRows::CachedPicture(lookedUp);
        } else {
            GamesListRows::RequestPicture(socialId);
        }
    }
    int tag = -1;
    if (picture != nullptr && last) {
        tag = menuPopup->AddItemWithMultiTextAndOptionsAndStreakCount("MenuItem.png", texts, picture,
                                                                      "user_img_frame.png", option,
                                                                      "button_close_up.png", streak, clip);
    } else if (picture != nullptr) {
        tag = menuPopup->AddItemWithMultiTextAndOptionsAndStreakCount("MenuItem.png", texts,
                                                                      std::string("generic_profile.png"), picture,
                                                                      option, "button_close_up.png", streak, clip);
    } else {
        tag = menuPopup->AddItemWithMultiTextAndOptionsAndStreakCount(
            "MenuItem.png", texts, std::string("generic_profile.png"), std::string("user_img_frame.png"), option,
            "button_close_up.png", streak, clip);
    }
    // The id is stored rather than the game pointer, so a later tap looks the game up afresh and
    // notices when it is gone.
    rowGames[tag] = entry.id;
    if (!last) menuPopup->AddItemSeperator("left_stretcher.png", Color3B::WHITE);

    const bool track = LocalNotificationManager::ShouldTrackTurns();
    if (ShouldTrackTheirsTurn || !track) return;
    const std::string phylum = std::to_string(entry.opponent);
    // Whole days since the shown time: 200000 seconds give 2, and 86399 give 0. Subtracting as
    // unsigned avoids signed overflow, and the cast back lets a time ahead of now come out
    // negative or zero instead of huge.
    const std::string days = std::to_string(
        static_cast<int32_t>(static_cast<uint32_t>(YondelServer::GetNow()) - static_cast<uint32_t>(shown)) / 86400);
    XTracker::GetTracker()->LogCount("yon_qst", "their_turn", phylum.c_str(), days.c_str(),
                                     game->GetGameStartingType() == 1 ? "virus" : "normal", nullptr,
                                     game->GetCurrentStreak(), nullptr, game->GetIsRandom() ? "random" : "friends");
}

// The order of the cases matters. A tag without a game row is ignored, and a game that is up for
// deletion is erased whichever part of its row was tapped; only then does the action count. The
// selection is kept in members because onPopupClosed needs it after this call has returned.
void TheirTurnsMenu::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    auto row = rowGames.find(tag);
    if (row == rowGames.end()) return;
    selectedId = row->second;
    selectedGame = GameDataManager::GetInstance()->GetGameData(selectedId);
    if (selectedGame != nullptr && selectedGame->IsForDelete()) {
        // Everything the commands need is copied first, so that nothing below reads selectedGame
        // once the game has left the local list.
        const std::string key = selectedId;
        const int type = static_cast<int>(selectedGame->GetGameType());
        const uint64_t first = selectedGame->GetUser(1).UserID;
        GameData::User* other = selectedGame->GetOtherUser();
        const uint64_t second = other != nullptr ? other->UserID : 0;
        GameListManager::GetInstance()->RemoveGameFromLocalList(key);
        CommandManager* commands = CommandManager::GetInstance();
        commands->SendEraseGameCommand(first, key.c_str(), type);
        commands->SendEraseGameCommand(second, key.c_str(), type);
        commands->RefreshQueue(nullptr);
        MainScreenUIRefreshEvent event;
        EventManager::GetInstance()->FireEvent<MainScreenUIRefreshEvent>(&event);
        return;
    }
    if (action == kActionSecondOption) {
        if (selectedGame != nullptr) {
            selectedGame->SendNudge();
            if (UserData* opponent = selectedGame->GetNonLocalPlayer()) {
                const std::string streak = std::to_string(selectedGame->GetCurrentStreak());
                XTracker::GetTracker()->LogCount("flows", "main_menu", "nudge", "clicked", nullptr, streak.c_str(),
                                                 static_cast<int32_t>(opponent->GetUserID()));
            }
        }
        // Reached whether or not the game was still loaded; only the sending and the logging
        // depend on that.
        menuPopup->RemoveSubMenuItemOptions(tag, true, false);
        return;
    }
    // Other actions, such as a tap on the body of the row, end here and have merely changed the
    // selection.
    if (action != kActionOptionButton) return;
    Scene* scene = Director::getInstance()->getRunningScene();
    DeleteConfirmationPopup* popup = DeleteConfirmationPopup::create();
    if (scene == nullptr || popup == nullptr) return;
    // The callback holds a bare pointer to this menu, so the menu has to exist for as long as the
    // popup can still close.
    popup->SetCallback([this](void* result) { onPopupClosed(result); });
    scene->addChild(popup, 5, 10);
}

void TheirTurnsMenu::onPopupClosed(void* result) {
    // A null result means that the deletion was not confirmed, and the game stays.
    if (result == nullptr) return;
    GameListManager::GetInstance()->RemoveGameFromLocalList(selectedId);
    if (selectedGame != nullptr) {
        // The opponent is told even while its user record is not loaded: the game record has its id.
        GameData::User* other = selectedGame->GetOtherUser();
        UserData* opponent = selectedGame->GetNonLocalPlayer();
        const uint64_t to = opponent != nullptr ? opponent->GetUserID() : (other != nullptr ? other->UserID : 0);
        // With neither a user record nor an id in the game, no command is sent, but the game has
        // already left the local list and the refresh below still fires.
        if (to != 0) {
            CommandManager::GetInstance()->SendDeleteGameCommand(to, selectedId.c_str(),
                                                                 static_cast<int>(selectedGame->GetGameType()));
            BlitzquizManager::GetInstance()->ClearAllLeaderboardData();
        }
        if (opponent != nullptr) {
            const std::string streak = std::to_string(selectedGame->GetCurrentStreak());
            XTracker::GetTracker()->LogCount("flows", "main_menu", "delete", "clicked", nullptr, streak.c_str(),
                                             static_cast<int32_t>(opponent->GetUserID()));
        }
    }
    MainScreenUIRefreshEvent event;
    EventManager::GetInstance()->FireEvent<MainScreenUIRefreshEvent>(&event);
}

void TheirTurnsMenu::OnImageCachingCompleteEvent(ImageCachingCompleteEvent*) {
    // Clear must come first, as init would otherwise drop the old popup and mix old tags with new
    // ones. The layout event follows the rebuild because the number of rows, and with it the
    // content size, may have changed.
    Clear();
    init(GameListManager::GetInstance()->GetTheirTurnGames());
    LayoutMainScreenEvent event;
    EventManager::GetInstance()->FireEvent<LayoutMainScreenEvent>(&event);
}

void TheirTurnsMenu::Clear() {
    // The node is taken off the layer while menuPopup can still hand it out, that is, before the
    // delete.
    if (menuPopup != nullptr && menuPopup->GetPopup() != nullptr) menuPopup->GetPopup()->removeFromParentAndCleanup(false);
    delete menuPopup;
    // isEmpty(), the destructor and a repeated Clear all rely on this being null once the popup is
    // gone.
    menuPopup = nullptr;
    rowGames.clear();
}
