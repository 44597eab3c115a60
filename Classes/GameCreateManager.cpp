/*
 * Creates games between the local player and an opponent who is looked up, matched at random or
 * still to be found. A request first passes the local limits, then goes to YondelServer, whose
 * replies return through Callback and are sorted by operation and context. A looked-up opponent
 * passes two more steps, a load of his game list and a count of his queued commands, before
 * FinalizeGameCreation writes the game. The record is stored locally before its blob is sent, and
 * GameCreated or WaitingGameCreated completes it once the server confirms. The pending-check
 * variables hold one check at a time and are cleared at logout.
 */
#include "GameCreateManager.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include "AccountOps.h"
#include "CommandManager.h"
#include "EventManager.h"
#include "GameConstants.h"
#include "GameCreateEvent.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "LogoutEvent.h"
#include "MainScreenUIRefreshEvent.h"
#include "MatchmakingOps.h"
#include "PendingGameCountResultEvent.h"
#include "RepeatedCall.h"
#include "ServerBlob.h"
#include "Spinner.h"
#include "UserManager.h"
#include "VirusGameManager.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/NotificationCenter.h"
#include "base/RandomHelper.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/GameStartModel.h"
#include "game/model/MatchmakingData.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/ErrorPopup.h"

namespace {

// Contexts of the blob creations: a game with an opponent, and a waiting instant game.
const int kGameContext = 0;
const int kWaitingGameContext = 1;
// Contexts of the read-backs of those creations.
const int kGameReadBackContext = 2;
// The read-backs need values of their own: a blob read with context 0 is already the read of a
// found instant game, which Callback hands to OnInstantGameRead.
const int kWaitingGameReadBackContext = 3;

const char kIdCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// 10 digits, 26 capitals and 26 small letters; the string's closing zero is not counted. The two
// must change together, since this is the modulus for indexing kIdCharacters.
const int kIdCharacterCount = 62;

// The opponent's list being read for a limit check (none when null), and the opponent whose command
// queue is being counted (the waiting flag).
GameListState* _PendingGameListQuery = nullptr;
bool _WaitingForPendingGameCount = false;
// Compared with the owner in each count result, so a count made for another player's queue is not
// taken as the answer to this check.
uint64_t _PendingCountOwner = 0;
// Counts repeats of one random queue request. CreateRandomGame sets it back to 0, and
// OnRandomQueueReply sends again only while it is 0.
int32_t _V2RandomMatchMakingRetryCount = 0;
// Taken from the device clock, not from ServerNow, because the elapsed time is later measured
// against the device clock as well.
time_t _CreateGameStartTime = 0;
// The type of the latest tracked request. Replies carry no type of their own, so success and
// failure are logged under this one.
std::string CG_TYPE = "email";

// The number itself travels as the pointer value. Nothing is allocated, and the result must never
// be dereferenced; ContextValue turns it back.
const void* ContextOf(int context) {
    return reinterpret_cast<const void*>(static_cast<intptr_t>(context));
}

int ContextValue(const void* context) {
    return static_cast<int>(reinterpret_cast<intptr_t>(context));
}

// The format must take the user id first and the unique part second. A key longer than 255
// characters would be cut by snprintf to fit the buffer.
std::string FormatKey(const char* format, unsigned long long user, const std::string& unique) {
    char key[256];
    std::snprintf(key, sizeof(key), format, user, unique.c_str());
    return key;
}

// The reply's "user_id"; 0 when missing.
unsigned long long ReplyUserId(const YondelServerOp& op) {
    // An id sent as a string or a negative number also gives 0, so 0 means "no user" to the
    // callers that test for it.
    if (!op.reply.IsObject() || !op.reply.HasMember("user_id")) return 0;
    const rapidjson::Value& id = op.reply["user_id"];
    return id.IsUint64() ? id.GetUint64() : 0;
}

GameboardModel* Board() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

void Post(const char* notification) {
    cocos2d::__NotificationCenter::getInstance()->postNotification(notification, nullptr);
}

// Does nothing while no local user data is present, so replies can call it without a check of
// their own.
void ClearQuickMatchFlag() {
    if (UserData* local = UserManager::GetInstance()->GetLocalUserData()) local->quickMatchInProgress = false;
}

int ServerNow() {
    return YondelServer::GetNow();
}

}  // namespace

// The instance is made at the first call and never deleted, so the handlers registered in its
// constructor stay valid for the whole run. Events fired before that first call do not reach it.
GameCreateManager* GameCreateManager::GetInstance() {
    static GameCreateManager* _gameCreateManagerInstance = new GameCreateManager();
    return _gameCreateManagerInstance;
}

GameCreateManager::GameCreateManager() {
    EventManager::GetInstance()->RegisterForEvent(this, &GameCreateManager::OnPendingGameCountResult);
    EventManager::GetInstance()->RegisterForEvent(this, &GameCreateManager::OnLogoutEvent);
}

// Goes further than the logout handler: the random retry count, the start time and the request
// type return to their initial values too.
void GameCreateManager::Reset() {
    ResetPendingChecks();
    _readBacks.clear();
    _lookupRetry.Reset();
    _V2RandomMatchMakingRetryCount = 0;
    _CreateGameStartTime = 0;
    CG_TYPE = "email";
}

// Forgetting the list pointer and the flag is enough to give up a check: an answer that still
// arrives no longer matches and is ignored by its handler.
void GameCreateManager::ResetPendingChecks() {
    _PendingGameListQuery = nullptr;
    _WaitingForPendingGameCount = false;
    _PendingCountOwner = 0;
}

void GameCreateManager::OnLogoutEvent(LogoutEvent*) {
    ResetPendingChecks();
    _readBacks.clear();
    _lookupRetry.Reset();
}

// The check has two stages, first the list load and then the command count. Either one blocks a
// new check.
bool GameCreateManager::IsCheckPending() const {
    return _PendingGameListQuery != nullptr || _WaitingForPendingGameCount;
}

// --- Limits ---

bool GameCreateManager::LocalLimitReached() const {
    // A list that is not there yet does not block the request. The limit itself is already too
    // many: with a limit of 20, the 20th active game stops the next one, while 19 still let it
    // through. The popup is shown here, so callers just return.
    const GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    if (list == nullptr) return false;
    if (list->GetActiveGames().size() < GameConstants::GetMaxNumGamesLimit()) return false;
    ErrorPopup::ShowErrorMessage("errors.too_many_local_games");
    return true;
}

bool GameCreateManager::RandomLimitReached() const {
    const GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    if (list == nullptr) return false;
    const MatchmakingData* matchmaking = GameDataManager::GetInstance()->GetMatchMakingData();
    // Games still queued for matchmaking count along with the random games in the list, as each
    // may yet become one. Without matchmaking data the queue counts as 0.
    const int queued = matchmaking != nullptr ? matchmaking->GetNumQueuedGames() : 0;
    if (list->CountRandomGames() + queued < kMaxRandomGames) return false;
    ErrorPopup::ShowErrorMessage("errors.too_many_random_games");
    return true;
}

void GameCreateManager::TrackRequest(const char* type) {
    CG_TYPE = type;
    XTracker::GetTracker()->LogCount("yon_qst", "create_game", type);
    XTracker::GetTracker()->LogCount("flows", "main_menu", "create_game", type, "click");
}

// --- Requests ---

void GameCreateManager::CreateGameWithEmail(std::string email) {
    // The limit comes first, so a refused request neither reaches the server nor changes the
    // tracked type. The answer arrives in OnLookupReply.
    if (LocalLimitReached()) return;
    YondelServer::LookupUserByEmail(email.c_str(), this, nullptr);
    TrackRequest("email");
}

void GameCreateManager::CreateGameWithUsername(std::string name) {
    if (LocalLimitReached()) return;
    YondelServer::LookupUserByName(name.c_str(), this, nullptr);
    TrackRequest("username");
}

// True means only that the lookup was sent; whether a game comes of it is decided later by the
// replies.
bool GameCreateManager::CreateGameFromFacebookID(unsigned long long socialId) {
    if (LocalLimitReached()) return false;
    YondelServer::LookupUserByFacebookID(socialId, this, nullptr);
    TrackRequest("facebook");
    return true;
}

void GameCreateManager::CreateGame(unsigned long long opponent, bool force) {
    // A forced creation skips the opponent's list and command checks, and the game is marked as
    // random. That mark also makes GameCreated leave the active game alone.
    if (force) {
        FinalizeGameCreation(opponent, true);
        return;
    }
    // One check at a time: a second request meanwhile is dropped.
    if (IsCheckPending()) return;
    // The returned list is kept as the identity of this check: OnPendingGameListLoaded accepts
    // only the same pointer.
    _PendingGameListQuery = GameListManager::GetInstance()->LoadGameList(opponent, pendingLoadContext);
}

void GameCreateManager::CreateRandomGame() {
    // Each new request gets its own single repeat, whatever became of the one before.
    _V2RandomMatchMakingRetryCount = 0;
    if (LocalLimitReached() || RandomLimitReached()) return;
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    if (local == nullptr) return;
    // Both marks are set before the refresh event, so that its listeners already see the player as
    // searching. Callback clears quickMatchInProgress at the reply; the queue mark is left for
    // OnLocalUserLeftMatchQueue.
    local->SetInRandomMatchQueue(true);
    local->quickMatchInProgress = true;
    // The main screen shows its searching row at once, before the server answers.
    MainScreenUIRefreshEvent refresh;
    EventManager::GetInstance()->FireEvent<MainScreenUIRefreshEvent>(&refresh);
    UserManager::GetInstance()->SaveLocalUser();
    YondelServer::EnterRandomMatchQueue(this, ContextOf(0));
    TrackRequest("random");
    _CreateGameStartTime = std::time(nullptr);
}

void GameCreateManager::CreateNoWaitRandomGame() {
    if (LocalLimitReached()) return;
    if (RandomLimitReached()) {
        XTracker::GetTracker()->LogCount("no_wait_random", "random_games_exceeded", nullptr, nullptr, nullptr,
                                         nullptr, ServerNow());
        return;
    }
    YondelServer::SearchNoWaitRandomQueue(DrawUniquePart().c_str(), this, ContextOf(0));
    TrackRequest("nowaitrandom");
    XTracker::GetTracker()->LogCount("no_wait_random", "creating", nullptr, nullptr, nullptr, nullptr,
                                     ServerNow());
}

// --- The limit check of a chosen opponent ---

void GameCreateManager::OnPendingGameListLoaded(GameListState* list) {
    // A load without a list ends the check, so that the next request is not dropped as a second
    // one.
    if (list == nullptr) {
        _PendingGameListQuery = nullptr;
        return;
    }
    // An answer to a check given up since (time-out, logout) creates nothing.
    if (list != _PendingGameListQuery) return;
    _PendingGameListQuery = nullptr;
    if (list->GetActiveGames().size() >= GameConstants::GetMaxNumGamesLimit()) {
        Post("GameStartNotification_TooManyGames");
        return;
    }
    // A deleted game with this player in the opponent's list makes the opponent unavailable, and
    // no new game is written.
    if (list->FindDeletedGameWithOpponent(GameSettings::GetMobileUserID()) != nullptr) {
        Post("GameStartNotification_UserNotAvailable");
        return;
    }
    // Flag and owner are set before the count is started, so a result delivered during that very
    // call would still be recognised.
    _WaitingForPendingGameCount = true;
    _PendingCountOwner = list->GetOwner();
    CommandManager::GetInstance()->LoadAndCountPendingGames(list->GetOwner());
}

void GameCreateManager::OnPendingGameCountResult(PendingGameCountResultEvent* event) {
    if (event == nullptr || event->result == nullptr) return;
    const CommandManager::PendingCount& count = *event->result;
    if (!_WaitingForPendingGameCount || count.owner != _PendingCountOwner) return;
    // Cleared before the result is judged, so every way out below, an abandoned count included,
    // leaves room for the next request.
    ResetPendingChecks();
    if (count.abandoned) return;
    // Looked up again by owner, because the pointer from the first stage was dropped when that
    // stage ended.
    const GameListState* list = GameListManager::GetInstance()->FindGameListState(count.owner);
    if (list == nullptr) return;
    // Adds waiting in the opponent's queue will become games, so they count now. With a limit of
    // 20, 18 active games and 2 queued adds make 20 and are refused; a negative add count is taken
    // as 0.
    const size_t games = list->GetActiveGames().size() + static_cast<size_t>(std::max(count.addGames, 0));
    if (games >= GameConstants::GetMaxNumGamesLimit()) {
        Post("GameStartNotification_TooManyGames");
        return;
    }
    const uint64_t local = GameSettings::GetMobileUserID();
    // A queued delete sent by this player has the same effect as a deleted game already in the
    // opponent's list, only not yet applied there.
    for (const uint64_t source : count.deleteSources) {
        if (source != local) continue;
        Post("GameStartNotification_UserNotAvailable");
        return;
    }
    FinalizeGameCreation(list->GetOwner(), false);
}

// --- Writing a game ---

std::string GameCreateManager::DrawUniquePart() {
    // The remainder brings each draw into the index range 0 to 61: a draw of 5 gives index 5, 62
    // gives 0, and 1000 gives 8.
    std::uniform_int_distribution<int> draw(1, 1000);
    std::string unique;
    for (int i = 0; i < kUniquePartLength; ++i)
        unique += kIdCharacters[draw(cocos2d::RandomHelper::getEngine()) % kIdCharacterCount];
    return unique;
}

// The caller takes over the new record and hands it to GameDataManager. One unique part ties the
// keys together: player 42, opponent 77 and "aB3" give 42:game_aB3, 42:drawing_aB3 and
// 77:drawing_aB3.
GameData* GameCreateManager::NewGame(const std::string& unique, unsigned long long opponent, bool isRandom) {
    const unsigned long long local = GameSettings::GetMobileUserID();
    auto* game = new GameData();
    game->SetGameKey(FormatKey("%llu:game_%s", local, unique));
    game->SetCreationTime(static_cast<unsigned>(ServerNow()));
    game->SetStreakStartTime(static_cast<uint32_t>(ServerNow()));
    game->SetCurrentPlayer(1);
    game->SetIsRandom(isRandom);
    GameData::User& first = game->GetUser(1);
    first.UserID = local;
    first.userRecord = UserManager::GetInstance()->GetLocalUserData();
    first.DrawingKey = FormatKey("%llu:drawing_%s", local, unique);
    first.GuessTrackKey = FormatKey("%llu:guess_%s", local, unique);
    // Opponent 0 stands for a game still waiting for its second player, whose fields are left
    // untouched. FinalizeNoWaitGameCreation recognises such a game by that user id of 0.
    if (opponent == 0) return game;
    GameData::User& second = game->GetUser(2);
    second.UserID = opponent;
    second.userRecord = UserManager::GetInstance()->LoadUserData(opponent);
    second.DrawingKey = FormatKey("%llu:drawing_%s", opponent, unique);
    second.GuessTrackKey = FormatKey("%llu:guess_%s", opponent, unique);
    return game;
}

// The reply comes back to Callback with the same context, which decides between OnGameBlobCreated
// and OnWaitingGameCreated.
void GameCreateManager::SendGameBlob(const GameData& game, const void* context) {
    auto* blob = new ServerBlob(game.GetGameKey().c_str(), "");
    blob->SetPermissions("everyone");
    game.WriteToBlob(blob);
    YondelServer::CreateBlob(blob, this, context);
}

void GameCreateManager::FinalizeGameCreation(unsigned long long opponent, bool isRandom) {
    GameData* game = NewGame(DrawUniquePart(), opponent, isRandom);
    // The record must be stored before the blob is sent: the reply handler finds the game by the
    // blob's key and reports an error when there is none.
    GameDataManager::GetInstance()->AddNewGameToList(game);
    SendGameBlob(*game, ContextOf(kGameContext));
}

void GameCreateManager::FinalizeNoWaitGameCreation(bool isRandom) {
    MatchmakingData* matchmaking = GameDataManager::GetInstance()->GetMatchMakingData();
    if (matchmaking == nullptr) return;
    const std::string& available = matchmaking->GetAvailableGameId();
    GameData* waiting = available.empty() ? nullptr : GameDataManager::GetInstance()->GetGameData(available);
    // A waiting game is used again only if this player started it and nobody has joined. It is
    // then just made active, and no second blob is created.
    if (waiting != nullptr && waiting->GetUser(1).UserID == GameSettings::GetMobileUserID() &&
        waiting->GetUser(2).UserID == 0) {
        GameDataManager::GetInstance()->SetActiveGameID(available);
        return;
    }
    GameData* game = NewGame(DrawUniquePart(), 0, isRandom);
    GameDataManager::GetInstance()->AddNewGameToList(game);
    SendGameBlob(*game, ContextOf(kWaitingGameContext));
}

// --- Replies ---

void GameCreateManager::Callback(YondelServerOp* op, const void* context) {
    // Replies that arrive after logout are dropped here, before they can touch local records.
    if (op == nullptr || !GameSettings::GetIsLoggedIn()) return;
    const typeServerOperations type = op->operation;
    // The quick match is over for these replies whether they succeeded or failed. A user lookup is
    // not among them and leaves the flag as it is.
    if (type == OP_CREATE_BLOB || type == OP_READ_BLOB || type == OP_ENTER_RANDOM_MATCH_QUEUE ||
        type == OP_SEARCH_NO_WAIT_RANDOM_QUEUE)
        ClearQuickMatchFlag();
    switch (type) {
        case OP_LOOKUP_USER:
            return OnLookupReply(*op);
        case OP_CREATE_BLOB:
            if (ContextValue(context) == kGameContext) return OnGameBlobCreated(*op);
            if (ContextValue(context) == kWaitingGameContext) return OnWaitingGameCreated(*op);
            return;
        case OP_READ_BLOB:
            if (ContextValue(context) == kGameReadBackContext) return OnCreationReadBack(*op, false);
            if (ContextValue(context) == kWaitingGameReadBackContext) return OnCreationReadBack(*op, true);
            // Any other read context, in practice the 0 sent by OnInstantSearchReply, is the read
            // of an instant game that was found.
            return OnInstantGameRead(*op);
        case OP_ENTER_RANDOM_MATCH_QUEUE:
            return OnRandomQueueReply(*op);
        case OP_SEARCH_NO_WAIT_RANDOM_QUEUE:
            return OnInstantSearchReply(*op);
        default:
            return;
    }
}

void GameCreateManager::OnLookupReply(YondelServerOp& op) {
    auto* lookup = dynamic_cast<LookupUserOp*>(&op);
    const uint64_t socialId = lookup != nullptr ? lookup->GetSocialID() : 0;
    // Only a read: a server error or a cut reply is no answer about the friend, so he is looked up again.
    if (op.result != 1 && socialId != 0 && RepeatedCall::MayHaveBeenCarriedOut(op) &&
        _lookupRetry.Schedule(
            [this, socialId] { YondelServer::LookupUserByFacebookID(socialId, this, nullptr); }))
        return;
    // Reached with a final answer or when no further repeat was scheduled. The spinner stays up
    // during the repeats and is hidden only now.
    _lookupRetry.Reset();
    Spinner::GetInstance()->HideSpinner();
    if (op.result != 1 || op.errorCode != YondelServer::ErrorNone) {
        Post("GameStartNotification_UserNotFound");
        return;
    }
    const unsigned long long opponent = ReplyUserId(op);
    // Only a lookup by social id has a pair to remember; it is stored in both directions.
    if (auto* lookup = dynamic_cast<LookupUserOp*>(&op); lookup != nullptr && lookup->GetSocialID() != 0) {
        UserManager::GetInstance()->MapIDToFacebookID(opponent, lookup->GetSocialID());
        UserManager::GetInstance()->MapFacebookIDToID(lookup->GetSocialID(), opponent);
    }
    if (opponent == GameSettings::GetMobileUserID()) {
        Post("GameStartNotification_CantPlaySelf");
        return;
    }
    const GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    const char* existing = list != nullptr ? list->GetGameIDWithOpponent(opponent) : nullptr;
    if (existing != nullptr) {
        GameDataManager::GetInstance()->SetActiveGameID(existing);
        // A list entry counts as an existing game only if its data can be found too; otherwise the
        // flow goes on to CreateGame.
        if (GameDataManager::GetInstance()->GetGameData(existing) != nullptr) {
            Post("GameStartNotification_GameExists");
            return;
        }
    }
    CreateGame(opponent, false);
}

void GameCreateManager::OnGameBlobCreated(YondelServerOp& op) {
    GameData* game =
        op.blob != nullptr ? GameDataManager::GetInstance()->GetGameData(op.blob->GetKey()) : nullptr;
    if (game == nullptr) {
        ErrorPopup::ShowErrorMessage("errors.no_game");
        return;
    }
    // A failed reply does not prove that nothing was stored. If the request may have been carried
    // out, the server is asked for the key before the game is given up.
    if (op.result != 1 && RepeatedCall::MayHaveBeenCarriedOut(op))
        return ReadBackCreation(game->GetGameKey(), false);
    if (op.result != 1) {
        XTracker::GetTracker()->LogCount("flows", "main_menu", "create_game", CG_TYPE.c_str(), "failure");
        OnGameBlobFailed(*game);
        return;
    }
    // Only the direct reply sets the revision by hand; after a read-back the blob is passed on as
    // it was read.
    op.blob->SetRevision(1);
    GameCreated(*game, *op.blob);
}

// Shared end of the direct reply and the read-back, so both ways of learning of the creation leave
// the same local state.
void GameCreateManager::GameCreated(GameData& record, ServerBlob& stored) {
    GameData* game = &record;
    GameDataManager::GetInstance()->UpdateGameState(game, &stored);
    const GameData::User& second = game->GetUser(2);
    const unsigned long long opponent = second.UserID;
    const std::string id = game->GetGameKey();
    const bool isRandom = game->GetIsRandom();
    // The list's change is on disk before the opponent's command is: a run ended between the two lists
    // the game at the next login and sends the command then, never the command alone.
    GameListManager::GetInstance()->AddGameToLocalList(game, opponent, isRandom);
    CommandManager::GetInstance()->SendAddGameCommand(
        opponent, id.c_str(), static_cast<CommandManager::GameTypes>(game->GetGameType()), isRandom, nullptr);
    VirusGameManager::GetInstance()->RemoveVGameFromVGameList(static_cast<uint64_t>(opponent));
    // A chosen opponent's game opens at once: active game and board are set before the event, so
    // its listeners find them ready. A random game only ends the player's stay in the match queue.
    if (!isRandom) {
        GameDataManager::GetInstance()->SetActiveGameID(id);
        if (GameboardModel* board = Board())
            board->setOtherUser(UserManager::GetInstance()->GetUserData(opponent));
        GameCreateEvent created;
        EventManager::GetInstance()->FireEvent<GameCreateEvent>(&created);
    } else {
        UserManager::GetInstance()->OnLocalUserLeftMatchQueue();
    }
    const int elapsed = static_cast<int>(std::difftime(std::time(nullptr), _CreateGameStartTime));
    if (CG_TYPE == "random")
        XTracker::GetTracker()->LogCount("flows", "create_random_game", std::to_string(elapsed).c_str());
    XTracker::GetTracker()->LogCount("flows", "main_menu", "create_game", CG_TYPE.c_str(), "success",
                                     GameSettings::GetDeviceLocale().c_str(), elapsed, nullptr, id.c_str());
}

// The game is not on the server, so it must not stay in the local records where it would look
// created; the player hears of it at once instead of waiting for the start screen's time-out.
void GameCreateManager::OnGameBlobFailed(GameData& game) {
    // The game may be gone after this call, so nothing below uses it.
    GameDataManager::GetInstance()->RemoveGame(game.GetGameKey());
    Post(kCreateFailedNotification);
    ErrorPopup::ShowServerErrorMessage("errors.create_game", [](void*) {
        // Looked at when the popup calls back, not when it is shown: a player who has left the
        // start screen by then is not moved.
        GameboardModel* board = Board();
        if (board != nullptr && board->getState() == GameboardModel::STATE_GAME_START)
            board->setState(GameboardModel::STATE_MAIN, true, false);
    });
}

void GameCreateManager::OnWaitingGameCreated(YondelServerOp& op) {
    GameData* game =
        op.blob != nullptr ? GameDataManager::GetInstance()->GetGameData(op.blob->GetKey()) : nullptr;
    if (game == nullptr) {
        ErrorPopup::ShowErrorMessage("errors.no_game");
        return;
    }
    if (op.result != 1 && RepeatedCall::MayHaveBeenCarriedOut(op))
        return ReadBackCreation(game->GetGameKey(), true);
    if (op.result != 1) return;
    op.blob->SetRevision(1);
    WaitingGameCreated(*game, *op.blob);
}

void GameCreateManager::WaitingGameCreated(GameData& record, ServerBlob& stored) {
    GameData* game = &record;
    game->ReadFromBlob(&stored);
    if (MatchmakingData* matchmaking = GameDataManager::GetInstance()->GetMatchMakingData()) {
        // Remembered and saved so that a later instant request finds this game in
        // FinalizeNoWaitGameCreation instead of creating another.
        matchmaking->AvailableGameId = game->GetGameKey();
        IncrementalFeatureManager::GetInstance()->SaveLocalFeature();
    }
    GameDataManager::GetInstance()->SetActiveGameID(game->GetGameKey());
    if (GameboardModel* board = Board()) board->setState(GameboardModel::STATE_GAME_START, true, true);
}

void GameCreateManager::ReadBackCreation(const std::string& key, bool waiting) {
    // An existing entry is kept when the read is repeated, so the schedule goes on counting
    // instead of starting afresh with each attempt.
    _readBacks.try_emplace(key, std::make_unique<RetrySchedule>());
    YondelServer::ReadBlob(new ServerBlob(key.c_str(), ""), this,
                           ContextOf(waiting ? kWaitingGameReadBackContext : kGameReadBackContext));
}

// The server holds the game: it was created (the key's unique part is this player's own draw). The
// server has no such key: it was not, and the creation failed. No answer: asked again, and once the
// retries are used up the creation counts as failed.
void GameCreateManager::OnCreationReadBack(YondelServerOp& op, bool waiting) {
    if (op.blob == nullptr) return;
    const std::string key = op.blob->GetKey();
    const auto readBack = _readBacks.find(key);
    GameData* game = GameDataManager::GetInstance()->GetGameData(key);
    // Without an entry the read-back was given up, by logout or Reset, or has already been
    // settled, and this reply changes nothing.
    if (readBack == _readBacks.end() || game == nullptr) return;
    const bool absent = op.result == 3 && op.errorCode == YondelServer::ErrorInvalidKey;
    if (op.result != 1 && !absent &&
        readBack->second->Schedule([this, key, waiting] { ReadBackCreation(key, waiting); }))
        return;
    // Erased before the result is acted on, so a second answer for the same key is ignored. The
    // iterator is invalid from here on.
    _readBacks.erase(readBack);
    if (op.result == 1) return waiting ? WaitingGameCreated(*game, *op.blob) : GameCreated(*game, *op.blob);
    if (waiting) return;
    XTracker::GetTracker()->LogCount("flows", "main_menu", "create_game", CG_TYPE.c_str(), "failure");
    OnGameBlobFailed(*game);
}

void GameCreateManager::OnInstantGameRead(YondelServerOp& op) {
    if (op.blob == nullptr) return;
    const std::string id = op.blob->GetKey();
    auto* game = new GameData();
    game->SetGameKey(id);
    // Until AddNewGameToList takes it, the record belongs to this method, so a blob that cannot be
    // read means deleting it here.
    if (!game->ReadFromBlob(op.blob)) {
        delete game;
        return;
    }
    GameDataManager* games = GameDataManager::GetInstance();
    games->AddNewGameToList(game);
    // From here on the game is used through what LoadGame returns, no longer through the record
    // created above.
    GameData* loaded = games->LoadGame(id.c_str(), false);
    const unsigned long long opponent = loaded != nullptr ? loaded->GetOtherUser()->UserID : 0;
    GameListManager::GetInstance()->AddGameToLocalList(loaded, opponent, true);
    XTracker::GetTracker()->LogCount("added_game", "no_wait_random", "guess_flow");
    games->SetActiveGameID(id);
    if (GameboardModel* board = Board()) board->setState(GameboardModel::STATE_GAME_START, true, true);
}

void GameCreateManager::OnRandomQueueReply(YondelServerOp& op) {
    if (op.result == 3) {
        if (op.errorCode != YondelServer::ErrorAlreadyInPool && op.errorCode != YondelServer::ErrorLock)
            return;
        // The first such error raises the count from 0 to 1 and sends the request again; the
        // second finds 1 and takes the player out of the queue.
        if (_V2RandomMatchMakingRetryCount <= 0) {
            ++_V2RandomMatchMakingRetryCount;
            YondelServer::EnterRandomMatchQueue(this, ContextOf(0));
            return;
        }
        UserManager::GetInstance()->OnLocalUserLeftMatchQueue();
        return;
    }
    if (op.result != 1) return;
    const unsigned long long opponent = ReplyUserId(op);
    // A successful reply without a user id names no opponent, so no game is written for it.
    if (opponent != 0) FinalizeGameCreation(opponent, true);
}

void GameCreateManager::OnInstantSearchReply(YondelServerOp& op) {
    if (op.result != 1) return;
    auto* search = dynamic_cast<SearchNoWaitRandomQueueOp*>(&op);
    if (search == nullptr) return;
    const std::string locale = GameSettings::GetSelectedLocale();
    const std::string gameId = search->GetGameId();
    // A match needs all three values. If one is missing, the reply counts as no match and the
    // player starts a waiting game instead.
    if (!gameId.empty() && !search->GetOriginGameId().empty() && search->GetOpponentId() != 0) {
        YondelServer::ReadBlob(new ServerBlob(gameId.c_str(), ""), this, ContextOf(0));
        XTracker::GetTracker()->LogCount("match_found", "no_wait_random", "guess_flow", locale.c_str(),
                                         nullptr, nullptr,
                                         static_cast<int>(ServerNow() - search->GetOriginTime()));
        return;
    }
    // The mode is set before the creation is sent, because WaitingGameCreated opens the start
    // screen when the reply arrives.
    if (auto* start = Model::sharedModel()->get<GameStartModel>(Model::GAME_START)) start->setMode(2);
    FinalizeNoWaitGameCreation(true);
    XTracker::GetTracker()->LogCount("no_match_found", "no_wait_random", "draw_flow", locale.c_str(), nullptr,
                                     nullptr, static_cast<int>(ServerNow() - search->GetOriginTime()));
}
