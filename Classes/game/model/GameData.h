#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "YondelServerOp.h"
#include "game/model/AbstractModel.h"
#include "game/model/RecordJson.h"

class ServerBlob;
class UserData;

// One two-player game as stored on the game server: the players in their two slots, whose turn it
// is, whose drawing or guess waits to be watched, streak, score and statistics. Its blob is a compact
// JSON text with a fixed member order; the revision travels as the blob's revision.
class GameData : public AbstractModel {
public:
    struct ColorChoice {
        uint16_t Color = 0;
        uint32_t Count = 0;
    };

    struct StatsBlock {
        int32_t Points = 0;
        double TotalGuessTime = 0;
        double TotalGuesses = 0;
        double CorrectGuesses = 0;
        double WrongGuesses = 0;
        double TotalDrawTime = 0;
        double TotalDrawings = 0;
        std::vector<ColorChoice> ColorChoices;

        void Read(const rapidjson::Value& v);
        void Write(RecordJson::Writer& w) const;
        uint16_t GetTotalColorsUsed() const;
        // The six doubles to 0 and no colours; the points stay.
        void ClearStreakPart();
    };

    struct User {
        uint64_t UserID = 0;
        std::string DrawingKey;
        std::unique_ptr<ServerBlob> drawingBlob;
        std::string GuessTrackKey;
        std::unique_ptr<ServerBlob> guessBlob;
        std::string LastDrawComment;
        std::string LastGuessComment;
        StatsBlock LifetimeStats;
        StatsBlock StreakStats;
        int32_t LastScore = 0;
        UserData* userRecord = nullptr;
        std::vector<unsigned char> drawingTrack;
        std::vector<unsigned char> guessTrack;

        User();
        ~User();
        void Read(const rapidjson::Value& v);
        void Write(RecordJson::Writer& w) const;
        std::vector<unsigned char>& GetDrawingTrack();
        std::vector<unsigned char>& GetGuessTrack();
    };

    // The game's nudge: at most one reminder a day. Its blob is {"LastNudgeTime": n}, stored without a
    // revision check.
    class NudgeInfo : public IRequestCallBack {
    public:
        uint64_t revision = 0;
        int32_t LastNudgeTime = -1;
        bool notLoaded = true;
        // The game this nudge belongs to.
        GameData* game = nullptr;

        bool IsNudgeAvailable(const GameData* g) const;
        void SendNudge(GameData* g);
        bool ReadFromBlob(const rapidjson::Value& v, const ServerBlob& blob);
        bool ReadFromBlob(const ServerBlob& blob);
        void WriteToBlob(ServerBlob& blob) const;
        void SaveBlob(GameData* g);
        void CreateBlob(GameData* g);
        void LoadBlob(GameData* g, const rapidjson::Value& loginReply);
        void Callback(YondelServerOp* op, const void* context) override;

    private:
        static void NotifyOnSocialNetwork(const GameData* g, const UserData* opponent);
    };

    // Seams for tests, which hand a record its players and read its social nudges off. Start-up
    // (AppDelegate::PlugServices) plugs the user registry; empty, a game finds no player records.
    struct Links {
        // The user registry's record of a user id, or null.
        std::function<UserData*(uint64_t)> userData;
        // The social network: whether a player is logged in, and its app-to-user notification.
        // Default: the game's social client.
        std::function<bool()> socialLoggedIn = SocialClientLoggedIn;
        std::function<void(uint64_t socialId, bool nudge)> sendA2uNotification = SendSocialNotification;
    };
    static Links& GetLinks();
    static bool SocialClientLoggedIn();
    static void SendSocialNotification(uint64_t socialId, bool nudge);

    GameData();
    ~GameData() override;
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    bool ReadFromBlob(const ServerBlob* blob);
    // False, the record unchanged, when v is no object or holds a number a field cannot hold.
    bool ReadFromBlob(const ServerBlob* blob, const rapidjson::Value& v);
    void WriteToBlob(ServerBlob* blob) const;
    std::string ToJson() const;

    User* GetLocalUser();
    User* GetOtherUser();
    User& GetUser(int slot) { return slot == 2 ? _user2 : _user1; }
    const User& GetUser(int slot) const { return slot == 2 ? _user2 : _user1; }
    bool GetIsLocalPlayersTurn() const;
    UserData* GetNonLocalPlayer();
    void SetCurrentPlayer(int p);
    uint8_t GetCurrentPlayer() const { return _currentPlayer; }
    int GetGameMode() const;
    void AdvanceTurn();
    void OnCurrentPlayerSavedDrawing();
    void OnCurrentPlayerSavedGuessTrack();
    void SetPendingGuessTrackPlayer(unsigned p);
    uint8_t GetPendingGuessTrackPlayer() const { return _pendingGuessTrackPlayer; }
    void ClearPendingGuessTrackPlayer();
    void ResetPendingPlayerData();
    void ClearPendingDrawingPlayer();
    uint8_t GetPendingDrawingPlayer() const { return _pendingDrawingPlayer; }
    void SetPendingDrawingPlayer(unsigned p) { _pendingDrawingPlayer = p > 2 ? 2 : static_cast<uint8_t>(p); }
    const char* GetLocalPlayerDrawingKey();
    const char* GetLocalPlayerGuessTrackKey();
    void SetLastWordLanguage(const char* language);
    void SetLastPlaybackWordLanguage(const char* language);
    const std::string& GetLastWordLanguage() const { return _lastWordLanguage; }

    void OnGuessTimeElapsed(double seconds);
    void OnDrawTimeElapsed(double seconds);
    void OnPlayerDrew();
    void OnPlayerGuessedWrong();
    void OnPlayerGuessedCorrect();
    void OnPlayerScored(unsigned points);
    void GameDataResetStreak();
    void OnStreakBegin();
    void OnStreakContinued();
    uint32_t GetCurrentStreak() const { return _currentStreak; }
    uint32_t GetLastStreak() const { return _lastStreak; }
    uint32_t GetLongestStreak() const { return _longestStreak; }
    uint32_t GetCurrentScore() const { return _currentScore; }
    uint32_t GetHighestScore() const { return _highestScore; }
    int32_t GetTotalTurns() const { return _totalTurns; }

    uint32_t GetExpirationDate() const;
    long long GetSecondsBeforeExpiration() const;
    bool IsExpired() const;
    bool IsForDelete() const;

    bool IsNudgeAvailable() const { return _nudge.IsNudgeAvailable(this); }
    void SendNudge() { _nudge.SendNudge(this); }
    NudgeInfo& GetNudge() { return _nudge; }

    void SendUpdateGame();

    const std::string& GetGameKey() const { return _gameKey; }
    void SetGameKey(const std::string& key) { _gameKey = key; }
    uint64_t GetRevision() const { return _revision; }
    void SetRevision(unsigned long long r) { _revision = r; }
    int32_t GetCreationTime() const { return _creationTime; }
    void SetCreationTime(unsigned t) { _creationTime = static_cast<int32_t>(t); }
    int32_t GetLastMoveTime() const { return _lastMoveTime; }
    void SetLastMoveTime(int32_t t) { _lastMoveTime = t; }
    uint32_t GetStreakStartTime() const { return _streakStartTime; }
    void SetStreakStartTime(uint32_t t) { _streakStartTime = t; }
    bool GetIsRandom() const { return _isRandom; }
    void SetIsRandom(bool on) { _isRandom = on; }
    int32_t GetGameStartingType() const { return _gameStartingType; }
    void SetGameStartingType(int32_t type) { _gameStartingType = type; }
    uint32_t GetGameType() const { return _gameType; }
    void SetGameType(uint32_t type) { _gameType = type; }
    const std::array<uint32_t, 4>& GetWordChoices() const { return _wordChoices; }
    bool IsDeleted() const { return _deleted; }
    void SetDeleted() { _deleted = true; }
    int32_t readRequest = 0;
    int32_t saveRequest = 0;

private:
    static bool Fits(const rapidjson::Value& v);
    static bool UserFits(const rapidjson::Value& v);
    static bool StatsFit(const rapidjson::Value& v);
    void ReadScalars(const rapidjson::Value& v);
    void ReadPlayerNumbers(const rapidjson::Value& v);
    void WriteScalars(RecordJson::Writer& w) const;
    // The slot whose turn it is, null while no one's.
    User* CurrentUser();
    void ClearStreakStats();

    uint64_t _revision = 0;
    std::string _gameKey;
    int32_t _creationTime = 0;
    int32_t _lastMoveTime = 0;
    uint32_t _streakStartTime = 0;
    User _user1;
    User _user2;
    uint8_t _currentPlayer = 0;
    uint8_t _pendingGuessTrackPlayer = 0;
    uint8_t _savedPendingGuessTrackPlayer = 0;
    uint8_t _pendingDrawingPlayer = 0;
    uint32_t _lastStreak = 1;
    uint32_t _currentStreak = 1;
    uint32_t _longestStreak = 0;
    uint32_t _currentScore = 0;
    uint32_t _highestScore = 0;
    int32_t _totalTurns = 0;
    // Never read from a blob: a record made here starts with no word choices.
    std::array<uint32_t, 4> _wordChoices{};
    bool _deleted = false;
    bool _isRandom = false;
    int32_t _gameStartingType = 0;
    uint32_t _gameType = 0;
    std::string _lastWordLanguage;
    std::string _lastPlaybackWordLanguage;
    NudgeInfo _nudge;
};
