/*
 * Shows the games that wait for the local player as a popup menu and acts on taps. CurrentEntries
 * gathers the games, init sorts them and adds one row each, and rowGames links a row's tag to its
 * game id. OnClickHandler uses that link to open a game, erase an ended one or ask before
 * deleting; the answer comes back in onPopupClosed through selectedId and selectedGame. When
 * pictures finish caching, the whole menu is cleared and built again, so tags hold only until the
 * next build.
 */
#include "YourTurnsMenu.h"

#include <algorithm>

#include "2d/ActionInterval.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "BlitzquizManager.h"
#include "BundleFrame.h"
#include "CommandManager.h"
#include "CreateGamePopup.h"
#include "DeleteConfirmationPopup.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "Fonts.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GamesListRows.h"
#include "ImageCachingCompleteEvent.h"
#include "LayoutMainScreenEvent.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "MainScreenUIRefreshEvent.h"
#include "SoundManager.h"
#include "StringFormatter.h"
#include "UserManager.h"
#include "VGameData.h"
#include "VGameListState.h"
#include "VirusGameManager.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/MenuPopup.h"

USING_NS_CC;

namespace {

constexpr int32_t kDay = 86400;
constexpr int32_t kRecentDays = 7;

std::string Text(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// The subtraction is done unsigned and then read as signed, which avoids signed overflow. The
// division drops the started day: 86399 seconds give 0 and 200000 seconds give 2.
int32_t WholeDaysSince(int32_t time) {
    return static_cast<int32_t>(static_cast<uint32_t>(YondelServer::GetNow()) - static_cast<uint32_t>(time)) /
           kDay;
}

}  // namespace

// Despite its name, true stops the turn logging in addGameRow. It is static, so the first finished
// build silences the later ones, also those of other menu objects.
bool YourTurnsMenu::ShouldTrackYoursTurn = false;

// Joins the ordinary games with the random-match games. The latter are filtered here: they need a
// record, must be at the local player's turn and must not be marked for deletion. The entries stay
// the property of their lists; this menu does not delete them.
std::vector<YourTurnsMenu::Entry*> YourTurnsMenu::CurrentEntries() {
    std::vector<Entry*> games = GameListManager::GetInstance()->GetYourTurnGames(false);
    VirusGameManager* viral = VirusGameManager::GetInstance();
    VGameListState* random = viral->GetLocalVGameList();
    if (random == nullptr) return games;
    for (Entry* entry : random->GetActiveGames()) {
        const VGameData* game = viral->GetVGameData(entry->id);
        if (game != nullptr && game->GetIsLocalPlayersTurn() && !entry->markedForDelete)
            games.push_back(entry);
    }
    return games;
}

// Tries the ordinary games first and the random-match games second, so callers need not know which
// kind an id belongs to. The result is null when neither has it.
GameData* YourTurnsMenu::RecordOf(const std::string& id) {
    if (GameData* game = GameDataManager::GetInstance()->GetGameData(id)) return game;
    return VirusGameManager::GetInstance()->GetVGameData(id);
}

YourTurnsMenu* YourTurnsMenu::create(std::vector<Entry*> games, bool creatingGame) {
    auto* made = new (std::nothrow) YourTurnsMenu();
    if (made != nullptr && made->init(std::move(games), creatingGame)) {
        made->autorelease();
        return made;
    }
    // Reached with null when the allocation failed, which delete accepts, or with an object whose
    // init failed.
    delete made;
    return nullptr;
}

YourTurnsMenu::YourTurnsMenu() {
    // Paired with the call in the destructor; without that one, the event manager would keep
    // calling a menu that is gone.
    EventManager::GetInstance()->RegisterForEvent(this, &YourTurnsMenu::OnImageCachingCompleteEvent);
}

YourTurnsMenu::~YourTurnsMenu() {
    delete menuPopup;
    EventManager::GetInstance()->UnRegisterForEvent(this, &YourTurnsMenu::OnImageCachingCompleteEvent);
}

// Longest streak first; a game without a record counts as 0. The comparison must stay strict: with
// >=, two equal streaks would each come before the other, which std::sort does not allow.
bool YourTurnsMenu::streakLengthCompare(const Entry* a, const Entry* b) {
    const GameData* ga = RecordOf(a->id);
    const GameData* gb = RecordOf(b->id);
    const uint32_t sa = ga != nullptr ? ga->GetCurrentStreak() : 0;
    const uint32_t sb = gb != nullptr ? gb->GetCurrentStreak() : 0;
    return sa > sb;
}

// Latest activity first. A game without a record counts as time 0 and so sinks below the dated
// ones.
bool YourTurnsMenu::lastTimeCompare(const Entry* a, const Entry* b) {
    const GameData* ga = RecordOf(a->id);
    const GameData* gb = RecordOf(b->id);
    const int32_t ta = ga != nullptr ? GamesListRows::LastActivity(*ga) : 0;
    const int32_t tb = gb != nullptr ? GamesListRows::LastActivity(*gb) : 0;
    return ta > tb;
}

// The experiment value picks the order: 3 sorts by streak, 2 puts the recent games first by streak
// and leaves the older ones by time, and any other value sorts by time alone. With variant 2,
// games last played 1, 3 and 10 days ago with streaks 2, 9 and 20 come out as 9, 2, 20.
void YourTurnsMenu::sortEntries(std::vector<Entry*>& games) {
    const int variant =
        ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_TURN_TILE_ORDER);
    if (variant == 3) {
        std::sort(games.begin(), games.end(), streakLengthCompare);
        XTracker::GetTracker()->LogCount("flows", "main_menu", "sort", "3");
        return;
    }
    std::sort(games.begin(), games.end(), lastTimeCompare);
    if (variant != 2) {
        XTracker::GetTracker()->LogCount("flows", "main_menu", "sort", "1");
        return;
    }
    // Finds the end of the recent games. This depends on the sort by time just done, since the
    // first old game ends the search. An entry without a record does not end it.
    auto recentEnd = games.begin();
    for (; recentEnd != games.end(); ++recentEnd) {
        const GameData* game = RecordOf((*recentEnd)->id);
        if (game == nullptr) continue;
        // Whole days are compared, so a game idle for 7 days and 23 hours is still recent, and one
        // idle for 8 days is not.
        if (WholeDaysSince(GamesListRows::LastActivity(*game)) > kRecentDays) break;
    }
    // Sorts the front part alone; the games from recentEnd on keep their order by time.
    std::sort(games.begin(), recentEnd, streakLengthCompare);
    XTracker::GetTracker()->LogCount("flows", "main_menu", "sort", "2");
}

// Also runs again on a living menu, from OnImageCachingCompleteEvent. Clear has to come first
// then, because menuPopup is overwritten here without being freed.
bool YourTurnsMenu::init(std::vector<Entry*> games, bool creatingGame) {
    if (!Layer::init()) return false;
    menuPopup = new MenuPopup(this, this, Vec2::ZERO);
    menuPopup->setIsSoundEnabled(false);
    _textProperties title = GamesListRows::TitleStyle();
    menuPopup->AddHeaderWithText2("36x96_green.png", "36x96_green_left.png", Text("current_games_menu.title"),
                                  title, kClipTop, Color3B::WHITE);
    // A row for a game that is still being made. Its tag is not stored, so OnClickHandler finds no
    // game for it and ignores the tap.
    if (creatingGame) {
        _multiLineItemText texts;
        texts.line1 = Text("menu_action_button.creating_header");
        texts.line1Style = GamesListRows::NameStyle();
        texts.line2 = Text("menu_action_button.creating_text");
        texts.line2Style = GamesListRows::DetailStyle();
        texts.line3Style = _textProperties(Fonts::GOTHAM_BLACK, 7, Color3B::YELLOW);
        Sprite* spinner = BundleFrame::SpriteOrPlaceholder("loading_spinner.png");
        spinner->setColor(Color3B::BLACK);
        // Half a turn takes 0.8 seconds, so the spinner goes round once in 1.6 seconds, without
        // end.
        spinner->runAction(RepeatForever::create(RotateBy::create(0.8f, 180)));
        menuPopup->AddItemWithMultiTextAndSpinner("MenuItem.png", texts, "generic_profile.png", "", spinner,
                                                  kClipNone, Color3B::WHITE, false, true);
        menuPopup->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
    }
    // Rows are added in the order of the vector, so sorting has to come first.
    sortEntries(games);
    for (const Entry* entry : games) addGameRow(*entry);
    _textProperties create(Fonts::GOTHAM_BLACK, 10, Color3B(0, 184, 56));
    // This tag is kept apart from rowGames because the row stands for an action, not a game.
    createGameTag = menuPopup->AddItemWithTextAndIcons("MenuItem.png", Text("current_games_menu.create_game"),
                                                       "", create, "button_icon_addgame.png", "carat.png",
                                                       kClipBottom, Color3B::WHITE, true);
    menuPopup->CreatePopup();
    addChild(menuPopup->GetPopup(), 1);
    setContentSize(menuPopup->GetPopupSize());
    // A count taken at build time. OnClickHandler compares this number with the limit, so it
    // changes with the next build, not with each new game.
    activeGames = GameListManager::GetInstance()->GetNoOfActiveGames();
    // Set after the rows are added; set any earlier, it would keep this first build from logging
    // its turns.
    ShouldTrackYoursTurn = true;
    return true;
}

void YourTurnsMenu::addGameRow(const Entry& entry) {
    GameData* game = RecordOf(entry.id);
    // An entry without a record gets no row at all, while an opponent without user data still gets
    // one, with the generic picture.
    if (game == nullptr) return;
    UserData* opponent = UserManager::GetInstance()->GetUserData(entry.opponent);
    const int32_t now = YondelServer::GetNow();
    const int32_t last = GamesListRows::LastActivity(*game);

    _multiLineItemText texts;
    texts.line1 = GamesListRows::FirstLine(opponent);
    texts.line1Style = GamesListRows::NameStyle();
    texts.line2 =
        Text(entry.markedForDelete ? "menu_action_button.ended_text" : "menu_action_button.ready_text");
    const std::string icon = entry.markedForDelete ? "button_close_up.png" : "carat.png";
    // Expiry overrides both texts chosen above, but the icon still follows markedForDelete.
    if (game->IsExpired()) texts.line2 = Text("menu_action_button.expired_text");
    texts.line2Style = GamesListRows::DetailStyle();
    char age[128] = {0};
    StringFormatter::AgeToString(last, now, age, sizeof(age));
    texts.line3 = age;
    texts.line3Style = GamesListRows::DetailStyle();
    const int aging = static_cast<int>(LocalNotificationManager::GetAgeColorChangeTime());
    // The time left is read as a signed number, so a game 100 seconds past its date gives -100 and
    // is coloured too. If the threshold were 3600, 1800 seconds left would be coloured and 7200
    // would not.
    if (static_cast<int32_t>(game->GetExpirationDate() - static_cast<uint32_t>(now)) < aging) {
        texts.line3Style.color = Color3B(215, 190, 75);
    }

    Sprite* picture = nullptr;
    if (opponent != nullptr) {
        const uint64_t socialId = GamesListRows::SocialId(*opponent);
        if (GamesListRows::HasCachedPicture(socialId)) {
            picture = GamesListRows::CachedPicture(socialId);
        } else {
            // The row goes on with the generic picture for now; the caching event later rebuilds
            // the menu, and the picture is then taken from the cache.
            GamesListRows::RequestPicture(socialId);
        }
    }
    if (picture == nullptr) picture = Sprite::createWithSpriteFrameName("generic_profile.png");
    const std::string streak = std::to_string(game->GetCurrentStreak());
    // cocos2d-x returns no sprite for an unknown frame name, so the other overload is then given
    // the picture's name instead.
    const int tag = picture != nullptr ? menuPopup->AddItemWithMultiTextAndOptionsAndStreakCount(
                                             "MenuItem.png", texts, picture, "user_img_frame.png", "", icon,
                                             streak, kClipNone)
                                       : menuPopup->AddItemWithMultiTextAndOptionsAndStreakCount(
                                             "MenuItem.png", texts, std::string("generic_profile.png"),
                                             "user_img_frame.png", "", icon, streak, kClipNone);
    // The id is what a tap starts from; the record is looked up afresh at that moment.
    rowGames[tag] = entry.id;
    menuPopup->AddItemSeperator("left_stretcher.png", Color3B::WHITE);

    const bool track = LocalNotificationManager::ShouldTrackTurns();
    if (ShouldTrackYoursTurn || !track) return;
    const std::string phylum = std::to_string(entry.opponent);
    const std::string days = std::to_string(WholeDaysSince(last));
    XTracker::GetTracker()->LogCount("yon_qst", "your_turn", phylum.c_str(), days.c_str(),
                                     game->GetGameStartingType() == 1 ? "virus" : "normal", nullptr,
                                     game->GetCurrentStreak(), nullptr,
                                     game->GetIsRandom() ? "random" : "friends");
}

void YourTurnsMenu::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    if (tag == createGameTag) {
        // The cast makes a negative count very large, so it is refused like a full list.
        if (static_cast<unsigned>(activeGames) < GameConstants::GetMaxNumGamesLimit()) {
            Scene* scene = Director::getInstance()->getRunningScene();
            CreateGamePopup* popup = CreateGamePopup::create();
            if (scene != nullptr && popup != nullptr) scene->addChild(popup, 5, 10);
        } else {
            ErrorPopup::ShowErrorMessage("errors.too_many_local_games");
        }
        SoundManager::GetInstance()->PlaySound(SoundTrack(1));
        return;
    }
    auto row = rowGames.find(tag);
    // Rows without a game, such as the one with the spinner, end here.
    if (row == rowGames.end()) return;
    selectedId = row->second;
    selectedGame = RecordOf(selectedId);
    // A game already marked for deletion is erased at once, whichever part of the row was tapped
    // and without a question.
    if (selectedGame != nullptr && selectedGame->IsForDelete()) return eraseGame(selectedId, selectedGame);
    if (action == kActionDelete) {
        Scene* scene = Director::getInstance()->getRunningScene();
        DeleteConfirmationPopup* popup = DeleteConfirmationPopup::create();
        if (scene == nullptr || popup == nullptr) return;
        // Nothing is removed yet. The choice waits in selectedId and selectedGame until the popup
        // reports its result.
        popup->SetCallback([this](void* result) { onPopupClosed(result); });
        scene->addChild(popup, 5, 10);
        return;
    }
    openGame(selectedId, selectedGame, action);
}

void YourTurnsMenu::eraseGame(const std::string& id, GameData* game) {
    // Copies: removing the game from its list may free the entry the id came from.
    const std::string key = id;
    // The type and both user ids are read before the removal, so the commands below no longer need
    // the record. The second id is 0 when there is no other user.
    const int type = static_cast<int>(game->GetGameType());
    const uint64_t first = game->GetUser(1).UserID;
    GameData::User* other = game->GetOtherUser();
    const uint64_t second = other != nullptr ? other->UserID : 0;
    if (type == 1) {
        VirusGameManager::GetInstance()->RemoveVGameFromVGameList(key);
    } else {
        GameListManager::GetInstance()->RemoveGameFromLocalList(key);
    }
    CommandManager* commands = CommandManager::GetInstance();
    // One erase command is sent for each of the two users, and the refresh comes after both are
    // handed over.
    commands->SendEraseGameCommand(first, key.c_str(), type);
    commands->SendEraseGameCommand(second, key.c_str(), type);
    commands->RefreshQueue(nullptr);
    MainScreenUIRefreshEvent event;
    EventManager::GetInstance()->FireEvent<MainScreenUIRefreshEvent>(&event);
}

// A game without a record is opened as an ordinary one by its id, and its opening is not logged.
void YourTurnsMenu::openGame(const std::string& id, GameData* game, _typeofSubMenuItemAction) {
    const std::string key = id;
    if (game != nullptr && game->GetGameType() == 1) {
        VirusGameManager::GetInstance()->StartVGame(key);
    } else {
        // The active id is set before the board changes state, so that the board starts with this
        // game chosen.
        GameDataManager::GetInstance()->SetActiveGameID(key);
        Model::sharedModel()->get<GameStartModel>(Model::GAME_START)->setMode(3);
        Model::sharedModel()
            ->get<GameboardModel>(Model::GAMEBOARD)
            ->setState(GameboardModel::STATE_GAME_START, true, true);
    }
    if (game == nullptr) return;
    UserData* opponent = game->GetNonLocalPlayer();
    if (opponent == nullptr) return;
    const std::string streak = std::to_string(game->GetCurrentStreak());
    XTracker::GetTracker()->LogCount("flows", "main_menu", "play", "clicked", nullptr, streak.c_str(),
                                     static_cast<int32_t>(opponent->GetUserID()));
}

void YourTurnsMenu::onPopupClosed(void* result) {
    // A null result means the player did not confirm, and the game stays.
    if (result == nullptr) return;
    // The id does not tell which list holds the game: the ordinary list is tried first, and its
    // false answer sends the removal to the other one.
    if (!GameListManager::GetInstance()->RemoveGameFromLocalList(selectedId))
        VirusGameManager::GetInstance()->RemoveVGameFromVGameList(selectedId);
    if (selectedGame != nullptr) {
        GameData::User* other = selectedGame->GetOtherUser();
        CommandManager::GetInstance()->SendDeleteGameCommand(other != nullptr ? other->UserID : 0,
                                                             selectedId.c_str(),
                                                             static_cast<int>(selectedGame->GetGameType()));
        // The timed mode's leaderboards ranked this opponent: they are read again when next shown.
        BlitzquizManager::GetInstance()->ClearAllLeaderboardData();
        if (UserData* opponent = selectedGame->GetNonLocalPlayer()) {
            const std::string streak = std::to_string(selectedGame->GetCurrentStreak());
            XTracker::GetTracker()->LogCount("flows", "main_menu", "delete", "clicked", nullptr,
                                             streak.c_str(), static_cast<int32_t>(opponent->GetUserID()));
        }
    }
    // Fired even without a record, since the game has been taken off its list in that case too.
    MainScreenUIRefreshEvent event;
    EventManager::GetInstance()->FireEvent<MainScreenUIRefreshEvent>(&event);
}

// Rows are not patched one by one: the games are read again and the menu is built anew. The false
// argument means that the new menu has no spinner row. The layout event follows init because the
// menu's size may have changed.
void YourTurnsMenu::OnImageCachingCompleteEvent(ImageCachingCompleteEvent*) {
    Clear();
    init(CurrentEntries(), false);
    LayoutMainScreenEvent event;
    EventManager::GetInstance()->FireEvent<LayoutMainScreenEvent>(&event);
}

void YourTurnsMenu::Clear() {
    if (menuPopup != nullptr && menuPopup->GetPopup() != nullptr)
        menuPopup->GetPopup()->removeFromParentAndCleanup(false);
    delete menuPopup;
    // Set to null so that the destructor or a second Clear does not delete it twice. The tags go
    // as well, since they belong to the deleted popup.
    menuPopup = nullptr;
    rowGames.clear();
}
