#pragma once

#include <cstdint>

#include "game/model/AbstractModel.h"

// Which picture the game-start screen shows: 0 none, 1 a new game is searched or created, 2 an
// instant random game is drawn first, 3 a your-turn game starts, 4 the loop goes on with the next
// your-turn game, 5 the loop goes on with a random game.
class GameStartModel : public AbstractModel {
public:
    static AbstractModel* create() { return new GameStartModel(); }

    int32_t getMode() const { return m_mode; }
    void setMode(int32_t mode) { m_mode = mode; }

private:
    int32_t m_mode = 0;
};
