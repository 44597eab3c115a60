#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ServerBlob.h"
#include "VGameData.h"
#include "VirusGameManager.h"

namespace gametest {

// A random game the creator's drawing spread to the receiver (the local player), as the login hands
// it over, started as a tap in the your-turn list starts it once the creator's drawing is in: it is
// the active random game, the receiver to guess and draw. Null when the manager did not start it.
inline VGameData* StartRandomGame(uint64_t creator, uint64_t receiver, const std::string& id = "vgame") {
    const std::string c = std::to_string(creator);
    const std::string r = std::to_string(receiver);
    const std::string key = c + ":game_" + id;
    rapidjson::Document login;
    login.Parse(("{\"vgames\":{\"" + key +
                 "\":{\"GameType\":1,\"GameStartingType\":1,\"CurrentPlayer\":2,\"CreationTime\":1700000000,"
                 "\"Players\":[{\"UserID\":" +
                 c + ",\"DrawingKey\":\"" + c + ":drawing_" + id + "\"},{\"UserID\":" + r +
                 ",\"DrawingKey\":\"" + r + ":drawing_" + id + "\"}]}}}")
                    .c_str());
    VirusGameManager* viral = VirusGameManager::GetInstance();
    if (!viral->LoadVGameData(login)) return nullptr;
    VGameData* game = viral->GetVGameData(key);
    if (game == nullptr || game->GetOtherUser() == nullptr) return nullptr;
    game->GetOtherUser()->drawingBlob = std::make_unique<ServerBlob>((c + ":drawing_" + id).c_str(), "virus");
    viral->StartVGame(key);
    return viral->GetActiveVGameData() == game ? game : nullptr;
}

}  // namespace gametest
