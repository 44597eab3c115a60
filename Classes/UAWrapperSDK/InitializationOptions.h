#pragma once

#include <optional>
#include <string>

#include "UAWrapperSDK/AdjustOptions.h"

// What the attribution tracker starts with: the player id of the tracking web API, the game id sent
// with every event, the environment (0 sandbox, 1 production), the log level (0 most verbose to 5)
// and the first service's options.
struct InitializationOptions {
    InitializationOptions(std::string playerId, std::string game)
        : xid(std::move(playerId)), gameID(std::move(game)) {}

    std::string xid;
    std::string gameID;
    int environment = 0;
    int logLevel = 2;
    std::optional<AdjustOptions> adjust;
};
