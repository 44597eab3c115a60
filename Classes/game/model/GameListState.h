#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/model/RecordJson.h"

class GameData;
class ServerBlob;

// One player's game list: an entry per running game, in list order, with the revision of the list's
// blob. Its blob is a compact JSON array.
class GameListState {
public:
    struct Entry {
        std::string id;
        uint64_t opponent = 0;
        int32_t creationTime = 0;
        bool isRandom = false;
        bool markedForDelete = false;
    };

    GameListState() = default;
    virtual ~GameListState();
    GameListState(const GameListState&) = delete;
    GameListState& operator=(const GameListState&) = delete;

    void Clear();
    uint64_t GetOwner() const { return _owner; }
    void SetOwner(uint64_t owner) { _owner = owner; }
    unsigned long long GetRevision() const { return _revision; }
    void SetRevision(unsigned long long revision) { _revision = revision; }
    // False when the value is no array.
    bool ReadFromJson(const rapidjson::Value& array);
    // False, the list unchanged, when the bytes are no such array.
    bool ReadFromBlob(const ServerBlob* blob);
    void WriteToBlob(ServerBlob* blob) const;
    std::string ToJson() const;
    bool AddGameToGameList(const char* id, unsigned long long opponent, bool isRandom, bool marked,
                           int creationTime);
    bool HasGameWithID(const char* id) const;
    Entry* GetEntry(const char* id);
    bool RemoveGameFromList(const char* id);
    bool RemoveGameFromGameList(const char* id) { return RemoveGameFromList(id); }
    bool MarkGameForDelete(const char* id);
    int CountRandomGames() const;
    int CountYourTurnGames() const;
    int CountTheirTurns(int since) const;
    std::vector<Entry*> GetActiveGames() const;
    std::vector<Entry*> GetGameEntriesWithOpponent(unsigned long long opponent) const;
    const char* GetGameIDWithOpponent(unsigned long long opponent) const;
    Entry* FindDeletedGameWithOpponent(unsigned long long opponent) const;
    std::vector<uint64_t> GetOpponentsIds() const;
    void WriteOpponentsToJSON(RecordJson::Writer& writer) const;
    // The next your-turn game to play, after ordering the list by the experiment's rule.
    Entry* GetLocalGame();
    size_t Size() const { return _entries.size(); }

private:
    void SortByLastMove();
    void SortByStreak(std::vector<std::unique_ptr<Entry>>::iterator end);

    uint64_t _owner = 0;
    unsigned long long _revision = 0;
    std::vector<std::unique_ptr<Entry>> _entries;
    // The entries by id, so that reading a long list checks each id in constant time. Ids are unique in
    // the list and never change once listed.
    std::unordered_map<std::string, Entry*> _byId;
    // The entries of each opponent, so that adding a game finds the opponent's others at once.
    std::unordered_map<uint64_t, std::vector<Entry*>> _byOpponent;
};
