#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/model/AbstractModel.h"
#include "game/model/MoveData.h"

// The match being played as a host application describes it: players, turn, move count, the streak
// data kept with the match, its moves and the three tracks the turn needs.
class MatchData : public AbstractModel {
public:
    static MatchData* create() { return new MatchData(); }

    void reset();
    void clearMoves();
    void processMatchJSON(const char* text);
    std::string getGameDataJSON() const;
    // The seed part of the word offer: the CRC-32 of the turn number and the match id.
    uint32_t getUniqueValueForMatch() const;
    // The CRC-32 of the bytes, as zlib computes it.
    static uint32_t Crc32(const std::string& bytes);

    std::vector<unsigned char> ownDrawingTrack;
    std::vector<unsigned char> opponentDrawingTrack;
    std::vector<unsigned char> opponentGuessTrack;
    std::string ownDrawingAddress;
    std::string opponentDrawingAddress;
    std::string opponentGuessAddress;
    std::string matchId;
    int updateVersion = 0;
    int moveCount = 0;
    int playbackSeen = 0;
    bool isTutorial = false;
    bool guessComplete = false;
    std::string locale;
    std::string creator;
    std::string currentTurn;
    std::vector<std::unique_ptr<MoveData>> moves;
    MoveData* ownLastDrawingMove = nullptr;
    MoveData* opponentLastDrawingMove = nullptr;
    MoveData* opponentLastGuessMove = nullptr;
    std::vector<std::string> playerIds;
    int lastStreak = 0;
    int currentStreak = 0;
    double modTimestamp = 0;

private:
    void classifyMoves(const std::string& currentUser);
    void fetchTracks();
};
