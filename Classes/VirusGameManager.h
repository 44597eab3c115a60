#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "YondelServerOp.h"
#include "game/model/GameListState.h"

class GameData;
class LogoutEvent;
class UserExperimentVariantEvent;
class RevisionedSaver;
class ServerBlob;
class VGameData;
class VGameListState;

// The local player's random games: drawings of strangers spread to him by the game server (bucket
// "virus"). It keeps their list and records, plays one of them on the ordinary boards, turns it into a
// normal game once the player has drawn his answer, asks the server to spread the player's own sent
// drawings and keeps him in or out of the server's pool of receivers. The list and each record are
// stored through a revisioned saver.
class VirusGameManager : public IRequestCallBack {
public:
    using Entry = GameListState::Entry;


    static VirusGameManager* spVGameManager;
    static VirusGameManager* GetInstance();

    // --- Lists and records ---
    VGameListState* GetLocalVGameList() const;
    std::vector<Entry> GetActiveGames() const;
    std::vector<Entry> GetYourTurnGames(bool skipMarked) const;
    VGameData* GetVGameData(const std::string& key) const;
    VGameData* GetActiveVGameData() const;
    static bool streakLengthCompare(const VGameData* a, const VGameData* b);
    VGameData* GetYourTurnGameDataWithMaxStreakLength() const;
    uint32_t GetMaxStreakLength() const;

    // From the server, or (with a document) from the login reply.
    void LoadVGameList(uint64_t userId);
    void LoadVGameList(uint64_t userId, const rapidjson::Value* document);
    void UpdateVGameList(VGameListState* list, const ServerBlob* blob);
    void UpdateVGameList(VGameListState* list, const rapidjson::Value& array);
    VGameData* LoadVGameData(const std::string& key);
    bool LoadVGameData(const rapidjson::Value& document);
    bool AddVGameToVGameList(const std::string& key, uint64_t opponentId);
    bool RemoveVGameFromVGameList(const std::string& key);
    bool RemoveVGameFromVGameList(uint64_t opponentId);
    bool MarkGameForDelete(const std::string& key);
    bool EraseVGame(const std::string& key);
    void SaveVGame(GameData* game, bool notify);
    // The random game's last saved change is stored, or kept on disk to be sent at the next login.
    bool IsVGameChangeKept(const std::string& key) const;
    void SaveVGameList();
    void ClearVGameList();
    void ClearVGameData();
    void RemoveVGamesAgainstOpponents(const std::vector<uint64_t>& ids);

    // --- Play, conversion and spreading ---
    void StartVGame(const std::string& key);
    void StartVGameOnDataReady(VGameData* game);
    void EndActiveVGame(bool convert);
    void CreateNormalGameFromVGame(VGameData* game);
    void CreateVGamesAtServer(GameData* game);
    void SetViralGameEnabled(bool enabled);
    bool IsViralGameEnabled() const { return _viralEnabled; }
    bool IsUserOptedOut() const;
    void SetUserOptedOut(bool optedOut);
    void OnExperimentsLoaded();
    void AddOrRemoveUserInPoolBasedOnConfig();
    // Conversions the server refused are sent again (the main screen, when it appears).
    void RetryRefusedConversions();
    // A new session is in place: conversions whose calls the old one cut off go on, and the viral
    // switch is the configuration's again.
    void ResumeAfterLogin();

    void Callback(YondelServerOp* op, const void* context) override;
    void OnLogoutEvent(LogoutEvent* event);
    // The player's variants arrived after login: his pool membership follows them, whether or not the
    // main screen is up yet.
    void OnExperimentVariantEvent(UserExperimentVariantEvent* event);

    // The state of a fresh process (tests).
    void Reset();

    // A list or random game read from outside is taken up to this many entries.
    static constexpr size_t kMaxListEntries = 1000;

private:
    struct CallbackContext {
        int type = 0;
        std::string key;
    };

    VirusGameManager();
    void init();

    VGameListState* FindList(uint64_t owner) const;
    VGameListState* FindOrCreateList(uint64_t owner);
    void Reconcile(VGameListState* list);
    void OnListLoaded(YondelServerOp& op);
    void OnGameLoaded(YondelServerOp& op);
    void OnGameRead(VGameData* game, const ServerBlob& blob);
    void OnGameReceivedInTurn(VGameData* game);
    void OnGameStored(const ServerBlob& stored);
    void OnErasedGameStored(const ServerBlob& stored);
    void PushStoredMove(GameData& game, const ServerBlob& stored);
    void OnGameConflict(const ServerBlob& server);
    void OnListStored(const ServerBlob& stored);
    void OnListConflict(const ServerBlob& server);
    void OnDrawingLoaded(YondelServerOp& op, const std::string& key);
    void OnConverted(YondelServerOp& op, const std::string& key);
    void OnConversionReadBack(YondelServerOp& op, const std::string& key);
    void FinishConversion(const std::string& vkey, GameData* normal);
    void SendConversion(const std::string& vkey, const GameData& normal);
    GameData* ConversionRecord(const std::string& vkey);
    void OnDrawingStored(const std::string& drawingKey);
    void StoreDrawing(const std::string& normalKey, std::unique_ptr<ServerBlob> drawing);
    RevisionedSaver& AnswerSaverOf(const std::string& drawingKey);
    void WriteAnswersDisk() const;
    void ResumeAnswers();
    // A conversion is on disk from its start until its normal game, list change, command and answer
    // are handed to their own keepers, so that a run that ends meanwhile goes on with it at the
    // account's next login.
    void WriteConversionDisk(const std::string& vkey) const;
    void ForgetConversionDisk(const std::string& vkey) const;
    void ResumeConversions();
    void KeepListOnDisk();
    void ResumeUnsentList(VGameListState& list);
    bool TakesRead(const std::string& key);
    void ResumeUnsentRecord(const std::string& key);
    RevisionedSaver& SaverOf(const std::string& key);
    void DeleteRecord(const std::string& key);
    void Send(int type, const std::string& key,
              const std::function<int(IRequestCallBack*, const void*)>& call);
    bool SpreadAllowed(GameData* game) const;
    void EnsureUserKnown(uint64_t id) const;
    void ReplayWaitingAdds();

    std::map<uint64_t, std::unique_ptr<VGameListState>> _lists;
    std::map<std::string, std::unique_ptr<VGameData>> _games;
    std::string _activeKey;
    bool _viralEnabled = false;
    // The switch as the pre-login configuration set it: a logout turns spreading off, and the next
    // login of the same run, which reads no configuration again, turns it back on.
    bool _viralConfigured = false;
    bool _spreadPending = false;
    int _listLoadHandle = 0;
    std::unique_ptr<RevisionedSaver> _listSaver;
    std::map<std::string, std::unique_ptr<RevisionedSaver>> _gameSavers;
    int _lastSpreadTime = 0;
    // The key whose opponent drawing is being read for a start; a second tap waits for it.
    std::string _startingKey;
    // Records that left the random games while the boards still play them: freed when the game ends.
    std::vector<std::unique_ptr<VGameData>> _retired;
    // Random games whose conversion the server refused, by key.
    std::set<std::string> _refusedConversions;
    // The normal game made by each conversion in flight, by the random game's key.
    std::map<std::string, std::string> _conversions;
    // The first record of each conversion's normal game, by the random game's key.
    std::map<std::string, std::vector<unsigned char>> _conversionRecords;
    // The answer drawing of each conversion in flight: a re-login meanwhile reloads the random game
    // without it.
    std::map<std::string, std::vector<unsigned char>> _conversionAnswers;
    // The answer drawings not stored yet: the normal game's key by the drawing's key, and their savers.
    std::map<std::string, std::string> _answerGames;
    std::map<std::string, std::unique_ptr<RevisionedSaver>> _answerSavers;
    uint64_t _answersResumedFor = 0;
    uint64_t _conversionsResumedFor = 0;
    // Games received before the list was loaded: listed once it is.
    std::vector<std::pair<std::string, uint64_t>> _waitingAdds;
    // Contexts of calls in flight; a reply finds its own among them.
    std::set<std::unique_ptr<CallbackContext>> _contexts;
};
