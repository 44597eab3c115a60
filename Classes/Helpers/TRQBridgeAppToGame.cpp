#include "Helpers/TRQBridgeAppToGame.h"

// Starts empty, which is the state before any request arrives.
std::string TRQBridgeAppToGame::pendingGameURL;
