#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IFeatureData.h"
#include "game/model/RecordJson.h"

// The player's random-matchmaking state, one named record of the per-user feature blob: the random
// games waiting in the server's queue and a game that instant matchmaking made available.
class MatchmakingData : public IFeatureData {
public:
    struct QueueEntry {
        std::string GameId;
        uint64_t TimeStamp = 0;
        int32_t RetryCount = 0;
        std::string Locale;
        uint64_t RetryTimeStamp = 0;
    };

    MatchmakingData() = default;
    static constexpr const char* kFeatureId = "Matchmaking";

    ~MatchmakingData() override;

    void Clear();
    // False, the record emptied, when a number is one its field cannot hold or v is no object.
    bool ReadFromObject(const rapidjson::Value& v) override;
    // The members, into the object the caller has opened.
    bool WriteToJSON(RecordJson::Writer& w) override;
    int GetNumQueuedGames() const { return static_cast<int>(_entries.size()); }
    // The first entry of that game, handed over to the caller; null when none is queued.
    std::unique_ptr<QueueEntry> RemoveGame(const char* gameId);
    const std::string& GetAvailableGameId() const { return AvailableGameId; }

    std::string AvailableGameId;

private:
    static bool EntryFits(const rapidjson::Value& element);

    std::vector<std::unique_ptr<QueueEntry>> _entries;
};
