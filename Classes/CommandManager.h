#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CommandQueueRun.h"
#include "CommandSender.h"
#include "RetrySchedule.h"
#include "RevisionedSaver.h"
#include "YondelServerOp.h"

class LogoutEvent;

// Messages between players: commands appended to the receiver's "commandqueue" blob, one JSON object
// and a newline each. Sends them, reads and runs the local player's own queue, then clears it with a
// store guarded by the queue's revision.
class CommandManager : public IRequestCallBack {
public:
    enum GameTypes : int { NormalGame = 0, RandomGame = 1 };

    // The answer of LoadAndCountPendingGames, carried by PendingGameCountResultEvent.
    struct PendingCount {
        uint64_t owner = 0;
        int addGames = 0;
        std::vector<uint64_t> deleteSources;
        // The read ended without a reply: the queue's content is unknown, so nothing was counted.
        bool abandoned = false;
    };

    static CommandManager* GetInstance();

    void SendAddGameCommand(unsigned long long to, const char* gameId, GameTypes type, bool fromRandomQueue,
                            const char* originGameId);
    void SendUpdateGameCommand(unsigned long long to, const char* gameId, int type);
    void SendDeleteGameCommand(unsigned long long to, const char* gameId, int type);
    void SendEraseGameCommand(unsigned long long to, const char* gameId, int type);
    void SendRecentlyJoinedFriend(unsigned long long to);
    void SendFriendInstalled(unsigned long long to);
    void SendCommand(unsigned long long to, const std::string& json);
    void RefreshQueue(const void* context);
    void RefreshQueue(const rapidjson::Value& doc);
    void LoadAndCountPendingGames(unsigned long long user);
    bool IsLoadedOnce() const { return _loadedOnce; }
    void Clear();
    void OnLogoutEvent(LogoutEvent* event);
    void HandleCommand(const std::string& line);
    void Callback(YondelServerOp* op, const void* context) override;

    int GetProcessedOffset() const { return _run.Offset(); }
    // Commands sent whose delivery is not confirmed yet.
    size_t GetUndeliveredCommands() const { return _sender.Waiting(); }
    long long GetQueueRevision() const { return _queueRevision; }

private:
    CommandManager();
    void OnRead(YondelServerOp& op, const void* context);
    void Process(const std::vector<unsigned char>& data, long long revision);
    void Update();
    void CreateQueue(ServerBlob* blob);
    void OnCleared(const ServerBlob& stored);
    void OnClearConflict(const ServerBlob& server);
    void OnCount(YondelServerOp& op);
    void HandleAddGame(const rapidjson::Value& command);
    void LeaveMatchedSearch(const std::string& originGameId);
    void HandleUpdateGame(const rapidjson::Value& command, int type);
    void LoadListedRandomGame(const std::string& gameId);
    void HandleDeleteGame(const rapidjson::Value& command, int type);
    void HandleEraseGame(const rapidjson::Value& command, int type);

    int _pendingQueueOperation = 0;
    long long _queueRevision = 0;
    bool _loadedOnce = false;
    CommandQueueRun _run;
    CommandSender _sender;
    // Games marked deleted by a received "delete_game": a repeat of it is no deletion by both sides.
    std::set<std::string> _markedByOpponent;
    RevisionedSaver _clearing;
    RetrySchedule _reread;
};
