/*
 * Fills the slots that the command queue, boards, menus, login and configuration expose, so their
 * requests for random games end up in VirusGameManager. Plug runs the three groups and then sets
 * the login and configuration slots itself. The handlers keep no state: each one asks for the
 * manager when it is called and passes the request on. A few add a decision of their own, such as
 * which sent drawings spread, which listed games may be loaded and which ones the your-turn menu
 * shows.
 */
#include "VirusGamePlugs.h"

#include "CommandManager.h"
#include "GameConstants.h"
#include "GameCreateManager.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "GuessLaterPopup.h"
#include "KDDictionary.h"
#include "LoginManager.h"
#include "ResultSceneLinks.h"
#include "VGameData.h"
#include "VGameListState.h"
#include "VirusGameManager.h"
#include "YourTurnsMenu.h"
#include "game/model/gameboard/controller/DrawingSubmission.h"
#include "game/model/gameboard/controller/GameStartController.h"
#include "game/model/gameboard/controller/GameboardDrawingController.h"
#include "game/model/gameboard/controller/guessing/GameboardGuessingController.h"
#include "game/view/screens/gameboard/DrawingTitleBar.h"
#include "game/view/screens/gameboard/TileRackV2.h"

namespace {

// Asked for again at each use, so no slot holds a pointer to the manager from the time of
// plugging.
VirusGameManager* Viral() {
    return VirusGameManager::GetInstance();
}

// Returns the record as its GameData base, the type the boards' slots work with.
GameData* ActiveRandomGame() {
    return Viral()->GetActiveVGameData();
}

// The convert flag goes through unchanged: the board that ends the game decides whether it becomes
// a normal one.
void EndActiveRandomGame(bool convert) {
    Viral()->EndActiveVGame(convert);
}

// A sent drawing spreads while the game's streak is short, from random matches unless configured for all.
void SpreadSentDrawing(GameData* game) {
    if (game == nullptr) return;
    // The limit itself still spreads: with a limit of 3, a longest streak of 3 goes on and one of
    // 4 stops here.
    if (game->GetLongestStreak() > static_cast<uint32_t>(GameConstants::GetViralGameCreationStreakLimit()))
        return;
    // Random matches skip this test; other games go on only while the restriction is off.
    if (!game->GetIsRandom() && GameConstants::IsRestrictedViralGameCreationToRandomMatchOnly()) return;
    Viral()->CreateVGamesAtServer(game);
}

void PlugCommands() {
    CommandManager::Links& links = CommandManager::GetLinks();
    links.addRandomGame = [](const std::string& id, uint64_t source) {
        Viral()->AddVGameToVGameList(id, source);
    };
    links.removeRandomGameOf = [](uint64_t source) { Viral()->RemoveVGameFromVGameList(source); };
    links.loadRandomGame = [](const std::string& id) {
        // The record is read only for a game that is still listed and not marked for deletion, so
        // a load command that runs after the game was dropped does not bring its record back.
        // Without a list nothing is loaded.
        VGameListState* list = Viral()->GetLocalVGameList();
        const GameListState::Entry* entry = list != nullptr ? list->GetEntry(id.c_str()) : nullptr;
        if (entry != nullptr && !entry->markedForDelete) Viral()->LoadVGameData(id);
    };
    // Unlike its neighbours, this handler hands the manager's result back to the command queue.
    links.markRandomGameForDelete = [](const std::string& id) { return Viral()->MarkGameForDelete(id); };
    links.eraseRandomGame = [](const std::string& id) { Viral()->EraseVGame(id); };
    // The user is looked up when the command runs, not when the slot is filled.
    links.loadRandomGameList = [] { Viral()->LoadVGameList(GameSettings::GetMobileUserID()); };
}

void PlugBoards() {
    GameboardDrawingController::GetLinks().getActiveVGameData = ActiveRandomGame;
    GameboardDrawingController::GetLinks().endActiveVGame = EndActiveRandomGame;
    GameStartController::GetLinks().activeRandomGame = ActiveRandomGame;
    GameStartController::GetLinks().endActiveRandomGame = EndActiveRandomGame;
    GameboardGuessingController::GetLinks().activeRandomGame = ActiveRandomGame;
    // Saves from guessing never ask for a notification, while the drawing submission below passes
    // its own choice.
    GameboardGuessingController::GetLinks().saveRandomGame = [](GameData* game) {
        Viral()->SaveVGame(game, false);
    };
    DrawingSubmission::Links& drawing = DrawingSubmission::GetLinks();
    drawing.activeRandomGame = ActiveRandomGame;
    drawing.saveRandomGame = [](GameData* game, bool notify) { Viral()->SaveVGame(game, notify); };
    drawing.endActiveRandomGame = EndActiveRandomGame;
    drawing.createRandomGamesAtServer = SpreadSentDrawing;
    GuessLaterPopup::GetLinks().activeRandomGame = ActiveRandomGame;
    GuessLaterPopup::GetLinks().endActiveRandomGame = EndActiveRandomGame;
    DrawingTitleBar::GetLinks().activeRandomGame = ActiveRandomGame;
    ResultSceneLinks::Get().activeVGame = ActiveRandomGame;
    ResultSceneLinks::Get().saveVGame = [](GameData* game) { Viral()->SaveVGame(game, false); };
    // A normal game comes before a random one. No value means that neither is being played, which
    // differs from a running game with a streak of 0.
    TileRackV2::GetLinks().activeGameStreak = []() -> std::optional<int> {
        GameData* game = GameDataManager::GetInstance()->GetActiveGameData();
        if (game == nullptr) game = ActiveRandomGame();
        if (game == nullptr) return std::nullopt;
        return static_cast<int>(game->GetCurrentStreak());
    };
}

void PlugMenus() {
    YourTurnsMenu::Links& menu = YourTurnsMenu::GetLinks();
    menu.randomYourTurnGames = [] {
        std::vector<GameListState::Entry*> entries;
        VGameListState* list = Viral()->GetLocalVGameList();
        if (list == nullptr) return entries;
        // The entries are handed on as the list gives them, without copying.
        for (GameListState::Entry* entry : list->GetActiveGames()) {
            const VGameData* game = Viral()->GetVGameData(entry->id);
            // An entry whose record is not loaded is left out, since its turn can't be known.
            if (game != nullptr && game->GetIsLocalPlayersTurn() && !entry->markedForDelete)
                entries.push_back(entry);
        }
        return entries;
    };
    menu.randomGameData = [](const std::string& id) -> GameData* { return Viral()->GetVGameData(id); };
    menu.startRandomGame = [](const std::string& id) { Viral()->StartVGame(id); };
    // The argument's type picks the overload: a string key removes that one game, while the
    // numeric id used below removes by opponent.
    menu.removeRandomGame = [](const std::string& id) { Viral()->RemoveVGameFromVGameList(id); };
    GameCreateManager::GetLinks().removeRandomGamesOf = [](uint64_t opponent) {
        Viral()->RemoveVGameFromVGameList(opponent);
    };
}

}  // namespace

// Each slot is assigned, not added to, so a second run only puts equal handlers in place.
void VirusGamePlugs::Plug() {
    PlugCommands();
    PlugBoards();
    PlugMenus();
    // Here the login supplies the user id, where the list command above reads it from the
    // settings.
    LoginManager::GetLinks().loadRandomGameList = [](uint64_t user, const rapidjson::Value* document) {
        Viral()->LoadVGameList(user, document);
    };
    LoginManager::GetLinks().loadRandomGameData = [](const rapidjson::Value& document) {
        Viral()->LoadVGameData(document);
    };
    KDDictionary::GetLinks().setViralGameEnabled = [](bool enabled) {
        Viral()->SetViralGameEnabled(enabled);
    };
}
