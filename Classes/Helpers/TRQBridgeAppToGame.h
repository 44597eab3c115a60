#pragma once

#include <string>

// The one request the host application can leave for the game module: a game URL that the game
// controller opens once the game view has started.
class TRQBridgeAppToGame {
public:
    static std::string pendingGameURL;
};
