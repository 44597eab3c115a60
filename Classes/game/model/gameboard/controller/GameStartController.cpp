/*
 * Runs the wait between picking a game and opening its board. With an active game, start sends
 * four blob reads, Callback hands each loaded track to the game's users, and the last reply leads
 * to OnActiveGameBlobsLoaded, which picks the next board state from the game's mode. Without one,
 * the controller waits for a creation event, a failure notification or the timeout, whichever
 * comes first. Both paths share m_active, which start sets and end clears: replies, notifications
 * and button presses that arrive while it is false are dropped. The blobs array ties a reply to
 * the latest round of reads, so it has to be refilled whenever reads are sent.
 */
#include "game/model/gameboard/controller/GameStartController.h"

#include <cstdint>
#include <string>

#include "AdManager.h"
#include "EventManager.h"
#include "Game.h"
#include "GameCreateEvent.h"
#include "GameCreateManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "InviteManager.h"
#include "KDDictionary.h"
#include "ServerBlob.h"
#include "UserManager.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/WordListModel.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/view/screens/IGameStartingScreen.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

USING_NS_CC;

namespace {

// Slot numbers of the four reads. The same order is repeated in keys in LoadGameBlobs and in
// targets in Callback, and the slot travels with the request as its context, so a change here has
// to be made in all three places or tracks land with the wrong player.
enum Read { OWN_DRAWING = 0, OWN_GUESS = 1, OTHER_DRAWING = 2, OTHER_GUESS = 3 };

const char kBlobsTimer[] = "GameBlobsLoadTime";

struct Observer {
    const char* name;
    void (GameStartController::*handler)(Ref*);
};

// The constructor and the destructor both walk this table, so a row added here is registered and
// removed together.
const Observer kObservers[] = {
    {"GameStartNotification_UserNotFound", &GameStartController::OnGameStartUserNotFound},
    {"GameStartNotification_GameExists", &GameStartController::OnGameStartGameExists},
    {"GameStartNotification_YourTurn", &GameStartController::OnGameStartYourTurn},
    {"GameStartNotification_CantPlaySelf", &GameStartController::OnGameStartCantPlaySelf},
    {"GameStartNotification_TooManyGames", &GameStartController::OnGameStartCantTooManyGames},
    {"GameStartNotification_UserNotAvailable", &GameStartController::OnGameStartUserUnavailable},
    {GameCreateManager::kCreateFailedNotification, &GameStartController::OnGameCreateFailed},
};

GameStartModel* startModel() {
    return Model::sharedModel()->get<GameStartModel>(Model::GAME_START);
}

// For these locales the game records en_us as its word language while the word list loaded is
// still the locale's own. With ja_jp, UpdateWordList computes en_us as the language but passes
// ja_jp to loadLocaleWordList; a locale outside this set is used for both.
bool needsEnglishWords(const std::string& locale) {
    return locale == "zh_cn" || locale == "zh_tw" || locale == "ko_kr" || locale == "ja_jp";
}

}  // namespace

GameStartController* GameStartController::create() {
    return new GameStartController();
}

GameStartController::GameStartController() {
    for (const Observer& observer : kObservers) {
        __NotificationCenter::getInstance()->addObserver(this, static_cast<SEL_CallFuncO>(observer.handler),
                                                         observer.name, nullptr);
    }
}

GameStartController::~GameStartController() {
    for (const Observer& observer : kObservers)
        __NotificationCenter::getInstance()->removeObserver(this, observer.name);
    // Only a start that found no active game registers for the creation event, so there may be
    // nothing to undo.
    if (createRegistered)
        EventManager::GetInstance()->UnRegisterForEvent(this, &GameStartController::callbackfunc);
    // Covers the response timeout and the delayed ChangeScene alike; a timer left behind would
    // call into a destroyed controller.
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

// An ordinary game wins over a virus game. Null means neither is active, which start takes as a
// game still being created.
GameData* GameStartController::activeGame() const {
    if (GameData* game = GameDataManager::GetInstance()->GetActiveGameData()) return game;
    return VirusGameManager::GetInstance()->GetActiveVGameData();
}

// Null before the first start, or when the screen shown does not implement the interface, so
// callers test the result.
IGameStartingScreen* GameStartController::screen() const {
    return dynamic_cast<IGameStartingScreen*>(startScreen);
}

// Harmless when the timer is not running, so handlers call it without knowing whether this start
// was waiting for a creation.
void GameStartController::cancelTimeout() {
    Director::getInstance()->getScheduler()->unschedule(
        CC_SCHEDULE_SELECTOR(GameStartController::onResponseTimeout), this);
}

void GameStartController::start(bool animate) {
    AbstractGameboardController::start(animate);
    // Emptying the slots first makes replies to an earlier start's reads fail the blob comparison
    // in Callback.
    blobs.fill(nullptr);
    readFailed.fill(false);
    outstanding = 0;
    // Has to be set before LoadGameBlobs, which sends nothing while the controller is inactive.
    m_active = true;
    startScreen = ScreenManager::sharedManager()->setScreen(ScreenID::GAME_STARTING, animate);
    GameData* game = activeGame();
    if (game != nullptr) {
        Game::kd_debug_ts_start(kBlobsTimer);
        LoadGameBlobs(game);
        UpdateScreenByMode();
        AdManager::PreloadInterstitial(AD_SOURCE_DRAW_GUESS);
        return;
    }
    // The registration outlives end and is dropped in the destructor; the flag keeps a second
    // start from registering again and handling one event twice.
    if (!createRegistered) {
        createRegistered = true;
        EventManager::GetInstance()->RegisterForEvent(this, &GameStartController::callbackfunc);
    }
    UpdateScreenByMode();
    AdManager::PreloadInterstitial(AD_SOURCE_DRAW_GUESS);
    // A repeat count of 0 makes this fire once, 10 s from now, unless a result cancels it first.
    Director::getInstance()->getScheduler()->schedule(
        CC_SCHEDULE_SELECTOR(GameStartController::onResponseTimeout), this, kResponseTimeout, 0, 0.0f, false);
}

void GameStartController::end() {
    cancelTimeout();
    startModel()->setMode(0);
    m_active = false;
}

void GameStartController::onBackButton(Ref*) {
    if (!m_active) return;
    VirusGameManager::GetInstance()->EndActiveVGame(false);
    GameDataManager::GetInstance()->SetActiveGameID("");
    m_gameboardModel->setState(GameboardModel::STATE_MAIN, true, false);
}

// Sends one read per slot with fresh blobs, so replies to an earlier round no longer match. Does
// nothing when the game lacks either user, and then no reply will move the screen on.
void GameStartController::LoadGameBlobs(GameData* game) {
    if (game == nullptr || !m_active) return;
    GameData::User* local = game->GetLocalUser();
    GameData::User* other = game->GetOtherUser();
    if (local == nullptr || other == nullptr) return;
    UserManager::GetInstance()->LoadUserData(other->UserID);
    const std::string bucket = game->GetGameType() == 1 ? "virus" : "";
    const std::string* keys[] = {&local->DrawingKey, &local->GuessTrackKey, &other->DrawingKey,
                                 &other->GuessTrackKey};
    readFailed.fill(false);
    for (int i = 0; i < 4; ++i) {
        blobs[i] = new ServerBlob(keys[i]->c_str(), bucket);
        // The slot number itself is packed into the context pointer; it is never dereferenced, and
        // Callback turns it back into an integer.
        YondelServer::ReadBlob(blobs[i], this, reinterpret_cast<const void*>(static_cast<intptr_t>(i)));
    }
    outstanding = 4;
}

// Reads all four tracks again, which is the way on after a failed read has left the player on this
// screen.
void GameStartController::OnPlayButtonClicked(Ref*) {
    if (!m_active) return;
    GameData* game = activeGame();
    if (game == nullptr) return;
    Game::kd_debug_ts_start(kBlobsTimer);
    LoadGameBlobs(game);
}

void GameStartController::Callback(YondelServerOp* op, const void* context) {
    if (op == nullptr || !m_active) return;
    const int slot = static_cast<int>(reinterpret_cast<intptr_t>(context));
    // A read of an earlier start (left with back, or read again with play) holds another blob: it
    // would put an old turn's tracks into this game and end its wait early.
    if (slot < 0 || slot >= 4 || op->blob != blobs[slot]) return;
    // An abandoned request still counts down: its reply will never come.
    --outstanding;
    GameData* game = activeGame();
    GameData::User* local = game != nullptr ? game->GetLocalUser() : nullptr;
    GameData::User* other = game != nullptr ? game->GetOtherUser() : nullptr;
    // Result 3 with error 13 counts as a track that does not exist, not as a failed read, so it
    // does not keep a board from opening.
    const bool missingBlob = op->result == 3 && op->errorCode == kErrorInvalidKey;
    if (op->result != 1 && !missingBlob && slot >= 0 && slot < 4) readFailed[slot] = true;
    if (op->result == 1 && local != nullptr && other != nullptr && slot >= 0 && slot < 4) {
        std::unique_ptr<ServerBlob>* targets[] = {&local->drawingBlob, &local->guessBlob, &other->drawingBlob,
                                                  &other->guessBlob};
        // The user's unique_ptr takes ownership here, and clearing op->blob leaves the operation
        // without a second claim to it. The pointer kept in blobs serves only for comparison.
        targets[slot]->reset(op->blob);
        op->blob = nullptr;
    }
    // The replies may come in any order: the count runs 4, 3, 2, 1, 0 and the last one moves the
    // game on, whether it succeeded or not.
    if (outstanding == 0) OnActiveGameBlobsLoaded();
}

// Guessing (mode 2) needs the opponent's drawing; playback (mode 3) needs the opponent's guess and
// the player's own drawing. In mode 3 a failure in slot 0 or 3 blocks the board, while one in slot
// 1 or 2 does not. Other modes open no board on these tracks.
bool GameStartController::neededReadFailed(int mode) const {
    if (mode == 2) return readFailed[OTHER_DRAWING];
    if (mode == 3) return readFailed[OTHER_GUESS] || readFailed[OWN_DRAWING];
    return false;
}

// Reached from the last read's reply, or from the creation event when a game is already active.
// The users go into the gameboard model first because UpdateWordList takes the opponent from
// there.
void GameStartController::OnActiveGameBlobsLoaded() {
    Game::kd_debug_ts_end(kBlobsTimer);
    GameData* game = activeGame();
    if (game == nullptr) return;
    GameData::User* other = game->GetOtherUser();
    m_gameboardModel->setLocalUser(UserManager::GetInstance()->GetLocalUserData());
    if (other != nullptr) {
        if (UserData* record = UserManager::GetInstance()->GetUserData(other->UserID))
            m_gameboardModel->setOtherUser(record);
    }
    const int mode = game->GetGameMode();
    // A board opened on the tracks of an earlier turn would show the wrong drawing: stay and offer play.
    if (neededReadFailed(mode)) {
        if (IGameStartingScreen* shown = screen()) shown->OnGameStartReadFailed(nullptr);
        return;
    }
    switch (mode) {
        case 1:
        case 5:
            // The list has to be chosen before the state change that brings up word selection.
            UpdateWordList();
            m_gameboardModel->setState(GameboardModel::STATE_WORD_SELECT, true, true);
            break;
        case 2:
            m_gameboardModel->setState(GameboardModel::STATE_GUESSING, false, true);
            break;
        case 3:
            m_gameboardModel->setState(GameboardModel::STATE_PLAYBACK, false, true);
            break;
        default:
            break;
    }
}

// Switches on the start model's mode, which is numbered apart from the game's own mode: 2 here
// shows the random draw, while a game in mode 2 opens guessing.
void GameStartController::UpdateScreenByMode() {
    IGameStartingScreen* shown = screen();
    if (shown == nullptr) return;
    switch (startModel()->getMode()) {
        case 0:
        case 1:
            shown->OnNewGameSearch(nullptr);
            break;
        case 2:
            shown->OnNoWaitRandomDraw(nullptr);
            break;
        case 3:
            shown->OnGameStartYourTurn(nullptr);
            break;
        case 4:
            shown->OnGameStartLoopYourTurn(nullptr);
            break;
        case 5:
            shown->OnGameStartLoopRandom(nullptr);
            break;
        default:
            break;
    }
}

void GameStartController::UpdateWordList() {
    GameData* game = activeGame();
    UserData* opponent = m_gameboardModel->getOtherUser();
    if (opponent == nullptr || game == nullptr) return;
    auto* words = Model::sharedModel()->get<WordListModel>(Model::WORD_LIST);
    const std::string current = KDDictionary::GetWordListForCurrentLanguage();
    // Keeps the language of the previous word for playback; it has to run before the branches
    // below overwrite the last word language.
    game->SetLastPlaybackWordLanguage(game->GetLastWordLanguage().c_str());
    const std::string locale = GameSettings::GetSelectedLocale();
    const std::string language = needsEnglishWords(locale) ? "en_us" : locale;
    GameData::User* other = game->GetOtherUser();
    if (other == nullptr || other->UserID == 0) {
        game->SetLastWordLanguage(language.c_str());
        words->loadLocaleWordList(locale);
    }
    if (current != "wordlist_zh_cn_native") {
        if (opponent->IsWordListSupported(current.c_str())) {
            game->SetLastWordLanguage(language.c_str());
            words->loadLocaleWordList(locale);
        } else {
            game->SetLastWordLanguage("");
            words->loadLocaleWordList("");
        }
        return;
    }
    // Tries the lists from most to least specific, and the recorded language can differ from the
    // list. An opponent who supports only wordlist_zh_cn gets en_us recorded with the zh_cn list
    // loaded; one who supports neither gets en_us for both.
    if (opponent->IsWordListSupported("wordlist_zh_cn_native")) {
        game->SetLastWordLanguage("zh_cn");
        words->loadLocaleWordList("zh_cn_native");
    } else if (opponent->IsWordListSupported("wordlist_zh_cn")) {
        game->SetLastWordLanguage("en_us");
        words->loadLocaleWordList("zh_cn");
    } else {
        game->SetLastWordLanguage("en_us");
        words->loadLocaleWordList("en_us");
    }
}

void GameStartController::callbackfunc(GameCreateEvent*) {
    if (!m_active) return;
    // The result is in; a timer left running would later report the user as not found.
    cancelTimeout();
    if (IGameStartingScreen* shown = screen()) shown->OnGameStartGameCreated(nullptr);
    if (activeGame() != nullptr) {
        OnActiveGameBlobsLoaded();
        return;
    }
    UpdateWordList();
    // Runs once after 2 s, so the screen's game-created display stays up for that long before word
    // selection.
    Director::getInstance()->getScheduler()->schedule(CC_SCHEDULE_SELECTOR(GameStartController::ChangeScene),
                                                      this, kChangeSceneDelay, 0, 0.0f, false);
}

void GameStartController::ChangeScene(float) {
    m_gameboardModel->setState(GameboardModel::STATE_WORD_SELECT, true, true);
}

void GameStartController::onResponseTimeout(float) {
    // A limit check that never answered would hold back every later friend game.
    GameCreateManager::GetInstance()->ResetPendingChecks();
    OnGameStartUserNotFound(nullptr);
}

// The creation's error dialog, with its way back, tells the player; the wait for a result ends.
void GameStartController::OnGameCreateFailed(Ref*) {
    if (!m_active) return;
    cancelTimeout();
}

// Moves on to the next local game in the list, or to the main screen when there is none. A game
// found is only made active and shown; its tracks are read once the player presses play.
void GameStartController::ContinueGameLoop() {
    if (!m_active) return;
    GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    InviteManager::GetInstance()->SetCanShowInviteFriendsPopup();
    if (list == nullptr) {
        m_gameboardModel->setState(GameboardModel::STATE_MAIN, true, false);
        return;
    }
    cancelTimeout();
    GameListState::Entry* entry = list->GetLocalGame();
    // A missing entry and an entry whose game data is not loaded both end as null and take the way
    // to the main screen.
    GameData* game = entry != nullptr ? GameDataManager::GetInstance()->GetGameData(entry->id) : nullptr;
    if (game != nullptr) {
        startModel()->setMode(4);
        GameDataManager::GetInstance()->SetActiveGameID(game->GetGameKey());
        if (IGameStartingScreen* shown = screen()) shown->OnGameStartLoopYourTurn(nullptr);
        return;
    }
    InviteManager::GetInstance()->SetCanShowInviteFriendsPopup();
    m_gameboardModel->setState(GameboardModel::STATE_MAIN, true, false);
}

// The controller's handler and the screen's method share one name, so Name has to exist in both
// classes. Cancelling the timeout first keeps a later not-found message from replacing the result
// shown here.
#define GAME_START_HANDLER(Name)                                         \
    void GameStartController::Name(Ref*) {                               \
        if (!m_active) return;                                           \
        cancelTimeout();                                                 \
        if (IGameStartingScreen* shown = screen()) shown->Name(nullptr); \
    }

// Also called directly by onResponseTimeout, so a silent server and an unknown user look the same
// to the player.
GAME_START_HANDLER(OnGameStartUserNotFound)
GAME_START_HANDLER(OnGameStartGameExists)
GAME_START_HANDLER(OnGameStartYourTurn)
GAME_START_HANDLER(OnGameStartCantPlaySelf)
GAME_START_HANDLER(OnGameStartCantTooManyGames)
GAME_START_HANDLER(OnGameStartUserUnavailable)
