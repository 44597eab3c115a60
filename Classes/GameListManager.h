#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RetrySchedule.h"
#include "RevisionedSaver.h"
#include "YondelServerOp.h"
#include "game/model/GameListState.h"

class GameData;

// Keeps the game lists by user id: the local player's, and an opponent's while a game is created.
// Reads them by compare-and-read and saves the local one through its saver; keeps one game per
// opponent.
class GameListManager : public IRequestCallBack {
public:
    using Entry = GameListState::Entry;

    // Seams for tests, which count the loads and the errors. Start-up (LoginManager::PlugIntoServerCalls,
    // AppDelegate::PlugServices) plugs the user registry's load and Game::ShowMultipleLoginError; empty,
    // no opponent's record is read and no multiple-login error is shown.
    struct Links {
        std::function<void(uint64_t)> loadUserData;
        std::function<void()> showMultipleLoginError;
        // The error dialog shown once a list call's retries are used up. Default: the game's error dialog.
        std::function<void(const char* key)> showError = ShowErrorDialog;
    };
    static Links& GetLinks();
    static void ShowErrorDialog(const char* key);

    static GameListManager* GetInstance();

    // Holds the local list's store, and what other threads may read of it, until the outermost batch
    // ends: a run of many changes stores the list once.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    void ParseLocalGameList(const rapidjson::Value& doc);
    GameListState* LoadLocalGameList(const rapidjson::Value& doc);
    GameListState* LoadGameList(unsigned long long user, const rapidjson::Value& doc);
    GameListState* LoadLocalGameList(const void* context);
    GameListState* LoadGameList(unsigned long long user, const void* context);
    void SaveLocalGameList();
    // A read of the local list is out.
    bool IsReadingLocalList() const { return _pendingLoadHandle != 0; }
    GameListState* FindGameListState(unsigned long long user) const;
    GameListState* FindLocalGameListState() const;
    std::vector<Entry*> GetActiveGames() const;
    int GetNoOfActiveGames() const;
    std::vector<Entry*> GetYourTurnGames(bool skipMarked) const;
    std::vector<Entry*> GetTheirTurnGames() const;
    int GetMaxStreakLength() const;
    GameData* GetYourTurnGameDataWithMaxStreakLength() const;
    void AddGameToLocalList(GameData* g, unsigned long long opponent, bool isRandom);
    bool RemoveGameFromLocalList(std::string key);
    bool MarkGameForDelete(const std::string& key);
    // A game leaves the list: its reminders go, and the others are planned again when some went.
    static void ForgetReminders(GameData& g);
    // At logout: every list goes, and a store out or waiting is forgotten.
    void Clear();
    // At a re-login of the same account: the lists go but the local one while it holds an entry not
    // stored yet, whose store the new session resumes.
    void ClearKeepingStores();
    void Callback(YondelServerOp* op, const void* context) override;

    // The login document's "gamelist" as a list blob: every entry copied whole.
    static void WriteGamelistToBlob(ServerBlob* blob, const rapidjson::Value& gamelist);
    // Plugs the server client's links to the local list (done when the local list is first read at
    // login); they may be called from any thread.
    void PublishToServerLinks();
    // The login bundle is read: each listed game it brought no record of, nor named as left out, is read
    // on its own, so that one whose record the server does not hold leaves the list.
    void LoadGamesTheBundleMissed();

private:
    GameListManager();
    GameListState& ListOf(unsigned long long user);
    void OnRead(YondelServerOp& op, const char* context);
    bool DefersRead(const char* context);
    void KeepLocalListOnDisk();
    void ResumeUnsentList(GameListState& list);
    void LoadMissingGames(const GameListState& list);
    void OnReadFailed(const char* context);
    void OnCreated(YondelServerOp& op);
    void OnListStored(const ServerBlob& stored);
    void OnListConflict(const ServerBlob& server);
    void FireRefreshEnd();
    // A copy of what other threads may ask about the local list, made under the lock.
    void PublishSnapshot();

    void EndBatch();

    std::map<unsigned long long, std::unique_ptr<GameListState>> _lists;
    int _batchDepth = 0;
    bool _batchSave = false;
    bool _batchPublish = false;
    int _pendingLoadHandle = 0;
    RevisionedSaver _saver;
    RetrySchedule _readRetry;
    mutable std::mutex _snapshotMutex;
    std::vector<uint64_t> _snapshotOpponents;
    long long _snapshotActiveGames = 0;
};
