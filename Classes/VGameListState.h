#pragma once

#include "game/model/GameListState.h"

// One player's list of random games: a game list of its own, stored in the bucket "virus".
class VGameListState : public GameListState {
public:
    ~VGameListState() override;
};
