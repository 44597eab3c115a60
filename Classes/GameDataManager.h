#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RetrySchedule.h"
#include "RevisionedSaver.h"
#include "YondelServerOp.h"

class GameData;
class MatchmakingData;
class ServerBlob;
class UserData;

// Keeps the logged-in player's game records: builds them from the login reply, opens a game from the
// blob cache and the server, and saves a record after every move through its saver.
class GameDataManager : public IRequestCallBack {
public:
    enum RandomType : int32_t { RandomWaiting = 0, RandomNoWait = 1 };

    // Seams for tests, which keep the records away from the user registry and count the errors. Start-up
    // (LoginManager::PlugIntoServerCalls, AppDelegate::PlugServices) plugs the registry and
    // Game::ShowMultipleLoginError; empty, no player record is found and no error is shown.
    struct Links {
        // The user registry: a known record, or null; and a record made at once and read.
        std::function<UserData*(uint64_t)> userData;
        std::function<UserData*(uint64_t)> loadUserData;
        // "errors.multiple_logins": the record was saved from another device or login.
        std::function<void()> showMultipleLoginError;
    };
    static Links& GetLinks();

    static GameDataManager* GetInstance();

    void SetActiveGameID(std::string id) { _activeGameId = std::move(id); }
    GameData* GetActiveGameData() const;
    GameData* GetGameData(const std::string& key) const;
    void AddNewGameToList(GameData* g);
    // Forgets the record (it stays alive for screens that still hold it); the active id too when it named it.
    void RemoveGame(const std::string& key);
    GameData* FindGameStateByUniqueID(const std::string& uid) const;
    // The reply blob holds the login document (already inflated).
    void LoadGameDataFromLoginResponse(ServerBlob* reply);
    void LoadGameDataFromLoginResponse(const rapidjson::Value& root, long long replyRevision);
    bool UpdateGameState(GameData* g, ServerBlob* b);
    GameData* LoadGame(const char* key, bool cacheOnly);
    void SaveGame(GameData* g, bool notify);
    // The game's last saved change is stored, or kept on disk to be sent at the next login.
    bool IsGameChangeKept(const std::string& key) const;
    // Reminds every opponent of a their-turn game but one that a game waits for them.
    void SendGameCompleteNotification(unsigned long long exceptUser);
    void Callback(YondelServerOp* op, const void* context) override;
    // At logout: every record goes, and every store out or waiting is forgotten.
    void Clear();
    // At a re-login of the same account: the records go but those with a move not stored yet, whose
    // stores the new session resumes.
    void ClearKeepingStores();
    void SetMaxRetryCount(int n);
    static int GetMaxRetryCount();
    void SetRandomType(RandomType t) { _randomType = t; }
    RandomType GetRandomType() const { return _randomType; }
    MatchmakingData* GetMatchMakingData() const;
    int GetActiveGames() const;
    void SetRandomRetryIntervals(const rapidjson::Value& v);
    void SetRandomTimeoutIntervals(const rapidjson::Value& v);
    const std::map<std::string, unsigned long long>& GetRandomRetryIntervals() const {
        return _retryIntervals;
    }
    const std::map<std::string, unsigned long long>& GetRandomTimeoutIntervals() const {
        return _timeoutIntervals;
    }

private:
    GameDataManager() = default;
    RevisionedSaver& SaverOf(const std::string& key);
    // Stores the record under the key; one it replaces is retired, not deleted.
    void Keep(const std::string& key, GameData* g);
    bool DefersRead(const std::string& key);
    void ResumeUnsentMove(GameData& g);
    void OnCompareAndRead(YondelServerOp& op);
    void ReadAgainLater(const std::string& key);
    void ReadAnswered(const std::string& key);
    void OnGameStored(const ServerBlob& stored);
    void PushMoveToOpponent(GameData& g);
    static void UpdateRemindersAfterStore(GameData& g);
    void OnGameConflict(const ServerBlob& server);
    void ReadCachedCopy(GameData& g, const std::string& key);
    static void SetIntervals(const rapidjson::Value& v, std::map<std::string, unsigned long long>& map);

    std::map<std::string, std::unique_ptr<GameData>> _records;
    // Records taken out of the map stay alive: screens may still hold them.
    std::vector<std::unique_ptr<GameData>> _retired;
    std::map<std::string, std::unique_ptr<RevisionedSaver>> _savers;
    // Games whose last read failed, each read again on its schedule: the read may have been the only
    // news of an opponent's move.
    std::map<std::string, std::unique_ptr<RetrySchedule>> _rereads;
    std::string _activeGameId;
    RandomType _randomType = RandomWaiting;
    std::map<std::string, unsigned long long> _retryIntervals;
    std::map<std::string, unsigned long long> _timeoutIntervals;
};
