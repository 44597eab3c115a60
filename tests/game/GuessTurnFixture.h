#pragma once

#include <string>
#include <vector>

#include "RecordsServerFixture.h"

class GameData;
class GameboardGuessingController;
class GameboardModel;

namespace gametest {

// A drawing track of the given length: a word block with the difficulty code and word value, then a
// stroke whose moves spread over the seconds.
std::vector<char> MakeDrawingTrack(const std::string& word, int difficulty, int wordValue, float seconds,
                                   const std::string& category = "");

// The guessing turn over the loopback server. The client (the guesser) and the opponent share game G,
// whose record the client opened at revision 1; the opponent's drawing waits for the client in the
// record's other slot, and the client's guess-track blob is on the server at revision 1. The board's
// models are fresh, the guessing controller is installed for state 2 and the surface and screens are
// left out: the test posts what the board would post.
class GuessTurnTest : public RecordsServerTest {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override;
    void TearDown() override;

    // Loads the drawing into the opponent's slot and enters state 2.
    void StartTurn(const std::vector<char>& drawing);
    void Tap();
    void SurfaceIdle();
    void Guess(const std::string& guess);
    void Pass();
    // Scripted frames of 1/60 s, without waiting for the network.
    void Frames(float seconds);
    // Frames until the server calls are answered and nothing more is sent.
    bool Settle();

    // A right guess on an idle surface, then its confirmation and store.
    void GuessRightAndSettle(const std::string& word);

    long long CoinsOnServer();
    int CallsTo(const std::string& path, const std::string& key);

    GameboardModel* board = nullptr;
    GameboardGuessingController* controller = nullptr;
    GameData* g = nullptr;
    std::string key;
    std::string guessKey;
    int saveErrors = 0;
};

}  // namespace gametest
