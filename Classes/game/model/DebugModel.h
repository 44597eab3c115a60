#pragma once

#include <string>
#include <vector>

#include "game/model/AbstractModel.h"

// Test tracks for playing a match without a second player: a guess track that solves a word and a
// generated drawing.
class DebugModel : public AbstractModel {
public:
    // Letters on the rack.
    static constexpr size_t kTileCount = 13;

    static DebugModel* create() { return new DebugModel(); }

    // A complete guess track for the word of the id (the flag has no effect).
    std::vector<char> generateGuessTrack(int wordId, bool flag);
    // The generated test drawing's track.
    std::vector<char> generateDrawTrack();
    // The sorted tile set of a word: its letters and random ones from A to Y up to 13.
    std::string getRandomLetters(std::string& word);
    // The tiles before sorting. A word longer than the rack keeps all its letters, so the track
    // still solves it.
    void populateGuessingLetters(std::string& out, std::string& word);
};
