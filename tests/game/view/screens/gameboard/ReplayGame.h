#pragma once

// The game a replay shows: the local player (user 11) drew, the opponent (user 22) guessed at it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameDataManager.h"
#include "ServerBlob.h"
#include "game/model/GameData.h"

namespace boardtest {

inline constexpr uint64_t kReplayLocal = 11;
inline constexpr uint64_t kReplayOpponent = 22;

inline std::unique_ptr<ServerBlob> replayBlobOf(const std::string& key, const std::vector<char>& bytes) {
    auto blob = std::make_unique<ServerBlob>(key.c_str(), "");
    if (!bytes.empty()) blob->SetData(bytes.data(), static_cast<int>(bytes.size()));
    return blob;
}

// Adds the game with these tracks (an empty one stands for no track) and makes it the active game.
inline GameData* makeReplayGame(const std::vector<char>& drawing, const std::vector<char>& guess) {
    auto* game = new GameData();
    game->SetGameKey("11:game_replay");
    game->GetUser(1).UserID = kReplayLocal;
    game->GetUser(1).drawingBlob = replayBlobOf("11:drawing_replay_1", drawing);
    game->GetUser(2).UserID = kReplayOpponent;
    game->GetUser(2).guessBlob = replayBlobOf("22:guess_replay_2", guess);
    game->SetCurrentPlayer(1);
    game->SetPendingGuessTrackPlayer(2);
    GameDataManager::GetInstance()->AddNewGameToList(game);
    GameDataManager::GetInstance()->SetActiveGameID(game->GetGameKey());
    return game;
}

}  // namespace boardtest
