#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/model/RecordJson.h"

// The starter-pack offer's progress, kept inside the local player's user record: when the offer was
// last shown, the turns counted since, and the opponents counted before the first showing.
class StarterPackState {
public:
    struct Links {
        // Asks the game server whether the player ever paid (the offer logic answers it).
        std::function<void(StarterPackState*)> queryIsPayer;
    };
    static Links& GetLinks();

    // With ask, the server is asked whether the player paid, since the record does not know.
    explicit StarterPackState(bool ask);

    // Its members of the user record's JSON object; mistyped members read as absent.
    void JSONRead(const rapidjson::Value& record);
    void JSONWrite(RecordJson::Writer& writer) const;
    // False when a number member cannot be held by its field (the record refuses the read).
    static bool Fits(const rapidjson::Value& record);

    int64_t GetLastSeen() const { return m_lastSeen; }
    int GetTurns() const { return m_turns; }
    const std::string& GetUsers() const { return m_users; }

private:
    int64_t m_lastSeen = 0;
    int m_turns = 0;
    std::string m_users;
};
