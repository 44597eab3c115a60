#pragma once

#include <cstdint>
#include <string>

#include "game/model/RecordJson.h"

class YondelServerOp;

// The starter-pack offer's progress, kept inside the local player's user record: when the offer was
// last shown, the turns counted since, and the opponents counted before the first showing. It decides
// when the offer is due and asks the game server whether the player ever paid.
class StarterPackState {
public:
    // With ask, the server is asked whether the player paid, since the record does not know; one
    // question is out at a time.
    explicit StarterPackState(bool ask);

    // Its members of the user record's JSON object; mistyped members read as absent.
    void JSONRead(const rapidjson::Value& record);
    void JSONWrite(RecordJson::Writer& writer) const;
    // False when a number member cannot be held by its field (the record refuses the read).
    static bool Fits(const rapidjson::Value& record);

    // The offer exists in this edition and configuration.
    static bool CanShow();
    // Counts a turn against the active game's opponent; before the first showing each opponent counts
    // for two turns at most.
    void IncrementTurn();
    // Whether the opponents text lists the id as a whole entry at least twice.
    bool HasTwoDistinctUsers(const std::string& id) const;
    // Whether the offer is due now; a due offer is recorded as shown.
    bool ShouldShow();
    // The payer question's answer: the local record learns when the player last paid.
    static void Callback(YondelServerOp* op, const void* context);
    static bool IsPayerQueryPending();
    // Forgets the question out (a logout or a new login: its answer would be for the session before).
    static void ForgetPayerQuery();

    int64_t GetLastSeen() const { return m_lastSeen; }
    int GetTurns() const { return m_turns; }
    const std::string& GetUsers() const { return m_users; }

private:
    int64_t m_lastSeen = 0;
    int m_turns = 0;
    std::string m_users;
};
