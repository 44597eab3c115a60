#pragma once

#include "Helpers/TRQSingletonFactoryRegistry.h"
#include "game/model/AbstractModel.h"

// Access point of the process's one model registry. Models are reached as
// Model::sharedModel()->get<T>(id), made on first use and kept for the life of the process.
class Model {
public:
    using Registry = TRQSingletonFactoryRegistry<AbstractModel>;

    // Model ids.
    enum Id {
        GAMEBOARD = 0,
        SHOP = 1,
        INVENTORY = 2,
        MATCH_DATA = 3,
        WORD_LIST = 5,
        TILE_RACK = 8,
        DEBUG = 10,
        DRAWING_HISTORY = 11,
        BLITZQUIZ = 13,
        GAME_START = 14,
    };

    static Registry* sharedModel();
    static Registry* getRegistry() { return sharedModel(); }
};
