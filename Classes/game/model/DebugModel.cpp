/*
 * Builds tracks that stand in for a second player's move. For a guess, the word is looked up by
 * id, put in upper case, padded to a full rack and sorted; one tile move a letter is then played
 * into a recorder, whose bytes are returned. The drawing comes straight from the track generator.
 */
#include "game/model/DebugModel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "game/model/Model.h"
#include "game/model/WordListModel.h"
#include "game/model/gameboard/processing/DrawTrackGenerator.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"

namespace {

// Random tiles never include Z.
constexpr int kRandomLetterRange = 25;
constexpr float kSecondsPerLetter = 10.0f;

}  // namespace

void DebugModel::populateGuessingLetters(std::string& out, std::string& word) {
    out = word;
    while (out.size() < kTileCount) {
        out.push_back(static_cast<char>(std::toupper('a' + std::rand() % kRandomLetterRange)));
    }
}

std::string DebugModel::getRandomLetters(std::string& word) {
    std::string tiles;
    populateGuessingLetters(tiles, word);
    std::sort(tiles.begin(), tiles.end(), [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    });
    return tiles;
}

std::vector<char> DebugModel::generateGuessTrack(int wordId, bool) {
    auto* words = Model::sharedModel()->get<WordListModel>(Model::WORD_LIST);
    std::string word = words != nullptr ? words->getWordById(wordId, 0).word : "";
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string tiles = getRandomLetters(word);

    GuessingRecorder recorder;
    recorder.startRecording(1.0f);
    recorder.recordMetaData("word", word);
    recorder.recordMetaData("wordId", static_cast<double>(wordId));
    // Recorded ahead of the loop, which blanks used tiles in this same string.
    recorder.recordMetaData("tiles", tiles);
    for (size_t j = 0; j < word.size(); ++j) {
        recorder.update(kSecondsPerLetter);
        const size_t k = tiles.find(word[j]);
        if (k == std::string::npos) continue;
        GuessingCommand move(GuessingCommand::MOVE);
        move.firstTileId = static_cast<int>(j);
        // Rack ids follow the letter positions. For CAT with its T at sorted index 9, the move
        // pairs id 2 with id 3 + 9 = 12. Blanking a used tile instead of erasing it keeps the
        // later ids steady.
        move.secondTileId = static_cast<int>(word.size() + k);
        recorder.recordCommand(&move);
        // A tile answers one letter only.
        tiles[k] = ' ';
    }
    recorder.update(1.0f);
    recorder.stopRecording();
    return recorder.getGuessForSubmit();
}

std::vector<char> DebugModel::generateDrawTrack() { return DrawTrackGenerator::getDrawTrackVector(); }
