#pragma once

#include <string>
#include <vector>

// One action on the letter-tile rack, as the guess track records it. Tiles are named by rack id.
class GuessingCommand {
public:
    enum Code {
        SET_TILES = 0,
        MOVE = 1,
        SWAP = 2,
        BOMB = 3,
        SHUFFLE = 4,
        RECALL = 5,
        GIVE_UP = 6,
        VERSION = 7,
        DRAWING_FINISHED = 8,
        NEW_TILES = 9,
        BOMBED_TILE_LOCK = 10,
        BOMBED_SWAP_LOCK = 11,
        // Produced by the rack, never recorded.
        CORRECT_GUESS = 16,
    };

    GuessingCommand() = default;
    explicit GuessingCommand(int commandCode) : code(commandCode) {}
    virtual ~GuessingCommand() = default;

    int code = 0;
    int secondTileId = 0;
    int firstTileId = 0;
    int bombMask = 0;
    int shuffleSeed = 0;
    std::string tiles;
    // One text per UTF-8 character of a new-tiles record.
    std::vector<std::string> characters;
};
