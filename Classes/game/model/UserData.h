#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "game/model/AbstractModel.h"

// A player's record. The gameboard shows the local player's and the opponent's.
class UserData : public AbstractModel {
public:
    static UserData* create() { return new UserData(); }

    uint64_t GetUserID() const { return m_userId; }
    void SetUserID(uint64_t id) { m_userId = id; }
    // The sprite frame shown as the player's picture; empty for none.
    const std::string& GetAvatarFrameName() const { return m_avatarFrameName; }
    void SetAvatarFrameName(std::string name) { m_avatarFrameName = std::move(name); }

private:
    uint64_t m_userId = 0;
    std::string m_avatarFrameName;
};
