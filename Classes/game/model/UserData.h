#pragma once

#include <cstdint>

#include "game/model/AbstractModel.h"

// A player's record. The gameboard shows the local player's and the opponent's.
class UserData : public AbstractModel {
public:
    static UserData* create() { return new UserData(); }

    uint64_t GetUserID() const { return m_userId; }
    void SetUserID(uint64_t id) { m_userId = id; }

private:
    uint64_t m_userId = 0;
};
