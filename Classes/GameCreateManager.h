#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "RetrySchedule.h"
#include "YondelServerOp.h"

class GameData;
class GameListState;
class ServerBlob;
class LogoutEvent;
class PendingGameCountResultEvent;

// Creates new two-player games: against an opponent looked up by e-mail address, user name or social
// id, against a known user id, through the server's random queue, or as an instant random game. Before
// a game with a chosen opponent is written, both players' game limits and the opponent's pending
// commands are checked, one check at a time. The results reach the game-start controller as
// "GameStartNotification_..." notifications, GameCreateEvent or state 16.
class GameCreateManager : public IRequestCallBack {
public:
    // The list-load context under which the opponent's game list is read for a limit check.
    static constexpr const char* pendingLoadContext = "create_game";
    // The random limit: random games in the list plus queued instant-random entries.
    static constexpr int kMaxRandomGames = 30;
    static constexpr int kUniquePartLength = 23;
    // Posted when the new game's blob could not be created: the start screen stops waiting for it.
    static constexpr const char* kCreateFailedNotification = "GameStartNotification_CreateFailed";

    static GameCreateManager* GetInstance();

    void CreateGameWithEmail(std::string email);
    void CreateGameWithUsername(std::string name);
    // False when the game limit refuses it (the error is shown); true once the lookup is sent.
    bool CreateGameFromFacebookID(unsigned long long socialId);
    void CreateGame(unsigned long long opponent, bool force);
    void CreateRandomGame();
    void CreateNoWaitRandomGame();

    // A null list: the read ended without telling anything; the check only ends.
    void OnPendingGameListLoaded(GameListState* list);
    void OnPendingGameCountResult(PendingGameCountResultEvent* event);
    void FinalizeGameCreation(unsigned long long opponent, bool isRandom);
    void FinalizeNoWaitGameCreation(bool isRandom);

    void Callback(YondelServerOp* op, const void* context) override;

    // Gives up a limit check still waiting for the opponent's list or queue count; its answer, should
    // it come later, is ignored. Called at the start screen's time-out and at logout.
    void ResetPendingChecks();
    void OnLogoutEvent(LogoutEvent* event);
    bool IsCheckPending() const;

    // Tests: the state of a new process.
    void Reset();

private:
    GameCreateManager();

    bool LocalLimitReached() const;
    bool RandomLimitReached() const;
    void TrackRequest(const char* type);
    static std::string DrawUniquePart();
    GameData* NewGame(const std::string& unique, unsigned long long opponent, bool isRandom);
    void SendGameBlob(const GameData& game, const void* context);

    void OnLookupReply(YondelServerOp& op);
    void OnGameBlobCreated(YondelServerOp& op);
    void GameCreated(GameData& game, ServerBlob& stored);
    void OnGameBlobFailed(GameData& game);
    void OnWaitingGameCreated(YondelServerOp& op);
    void WaitingGameCreated(GameData& game, ServerBlob& stored);
    // A creation whose reply was lost or was an error status may have been carried out: the game is
    // read back, and what the server holds decides.
    void ReadBackCreation(const std::string& key, bool waiting);
    void OnCreationReadBack(YondelServerOp& op, bool waiting);
    void OnInstantGameRead(YondelServerOp& op);
    void OnRandomQueueReply(YondelServerOp& op);
    void OnInstantSearchReply(YondelServerOp& op);

    // The read-backs of creations whose outcome is unknown, by game key.
    std::map<std::string, std::unique_ptr<RetrySchedule>> _readBacks;
    // A social id's lookup that met a server error or a cut reply is asked again.
    RetrySchedule _lookupRetry;
};
