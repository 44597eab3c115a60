#pragma once

#include "game/model/GameData.h"

// The record of one random game: a game record of type 1 kept in the bucket "virus".
class VGameData : public GameData {
public:
    VGameData();
    ~VGameData() override;

    // The normal game a random game becomes once the player has drawn his answer: a new key, type 0,
    // the player slots naming the new game's drawing and guess keys with their tracks emptied. Null for
    // a null game.
    static GameData* CreateGameDataFromVGameData(GameData* game);
};
