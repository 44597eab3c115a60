#pragma once

// The replay (state 3) on the game view's real screen stack: the drawing turn's fixture with the
// replay controller installed for state 3 and the rack's model. A game
// holds the local player's drawing track and the opponent's guess track; the host bridge writes down
// the coins it is asked to grant.

#include <memory>
#include <string>
#include <vector>

#include "DrawingTurnFixture.h"
#include "GameSettings.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "ReplayGame.h"
#include "ServerBlob.h"
#include "game/model/GameData.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/controller/GameboardPlaybackController.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"
#include "game/view/screens/gameboard/GameboardPlaybackScreen.h"
#include "game/view/screens/gameboard/PlaybackControls.h"

namespace boardtest {

// The host application's side of the coins.
class GrantLog : public TRQBridgeGameToApp {
public:
    int grantCurrentUserCurrency(const std::string&, int amount, const std::string&) override {
        grants.push_back(amount);
        return 0;
    }
    std::vector<int> grants;
};

class PlaybackBoardFixture : public DrawingTurnFixture {
protected:
    static constexpr uint64_t kLocal = kReplayLocal;
    static constexpr uint64_t kOpponent = kReplayOpponent;

    void SetUp() override {
        DrawingTurnFixture::SetUp();
        Model::sharedModel()->addFactory(Model::TILE_RACK, &TileRackModel::create);
        GameSettings::SetMobileUserID(kLocal);
        // The hints are the replaying player's.
        tutorial.plug();
        GameDataManager::GetInstance()->Clear();
        TRQBridgeGameToApp::setBridge(&host);
        playback = GameboardPlaybackController::create();
        gameboard->setController(GameboardModel::STATE_PLAYBACK, playback);
    }

    void TearDown() override {
        // The result scene pushed over the board goes first.
        for (int i = 0; i < 3 && director()->getRunningScene() != scene; ++i) {
            director()->popScene();
            frames(2);
        }
        GameDataManager::GetInstance()->SetActiveGameID("");
        GameDataManager::GetInstance()->Clear();
        GameSettings::SetMobileUserID(0);
        TRQBridgeGameToApp::setBridge(nullptr);
        DrawingTurnFixture::TearDown();
    }

    // Game G, in which the opponent guessed at the local player's drawing.
    GameData* makeGame(const std::vector<char>& drawing, const std::vector<char>& guess) {
        return makeReplayGame(drawing, guess);
    }

    // Whatever ran before ends first: the drawing turn lets go of its game when it ends.
    void enterReplay(const std::vector<char>& drawing, const std::vector<char>& guess) {
        gameboard->setState(GameboardModel::STATE_NONE, false, false);
        makeGame(drawing, guess);
        gameboard->setState(GameboardModel::STATE_PLAYBACK, false, false);
        frames(3);
    }

    // The tap-to-watch card covers the board: a tap anywhere on it starts the replay.
    void tapToWatch() { tapAt(middle()); }

    GameboardPlaybackScreen* replayBoard() const {
        INavigationController* nav = ScreenManager::sharedManager()->getNavController();
        return nav ? dynamic_cast<GameboardPlaybackScreen*>(nav->getCurrentNode()) : nullptr;
    }

    // Frames until the drawing has been replayed whole; the number of frames it took.
    int framesUntilDrawn(float dt = kFrame) {
        int count = 0;
        while (playback->getDrawingParser().getIsPlaying() && count < 2000) {
            tick(dt);
            ++count;
        }
        return count;
    }
    template <class Done>
    int framesUntil(Done done, int limit = 1000) {
        int count = 0;
        while (!done() && count < limit) {
            tick();
            ++count;
        }
        return count;
    }

public:
    struct GuessStep {
        float at;  // recorded seconds since the previous step
        int code;
        int first = 0;
        int second = 0;
    };

protected:
    // The pool "CATXYZQWERBN": pool tile 8 holds C, 9 A, 10 T; slots are tiles 0 to 2.
    static std::vector<char> guessTrack(const std::vector<GuessStep>& steps) {
        GuessingRecorder recorder;
        recorder.startRecording(1.0f);
        GuessingCommand setTiles(GuessingCommand::SET_TILES);
        setTiles.tiles = "CATXYZQWERBN";
        recorder.recordCommand(&setTiles);
        for (const GuessStep& step : steps) {
            recorder.update(step.at);
            GuessingCommand command(step.code);
            command.firstTileId = step.first;
            command.secondTileId = step.second;
            recorder.recordCommand(&command);
        }
        return recorder.getGuessForSubmit();
    }
    static std::vector<char> guessOf(const char* letters, float gap = 0.1f) {
        std::vector<GuessStep> steps;
        const std::string pool = "CATXYZQWERBN";
        for (int slot = 0; letters[slot]; ++slot) {
            const int tile = 8 + static_cast<int>(pool.find(letters[slot]));
            steps.push_back({gap, GuessingCommand::MOVE, tile, slot});
        }
        return guessTrack(steps);
    }
    // A guess that goes on long after any drawing here: the replay keeps its speed throughout.
    static std::vector<char> slowGuess() { return guessTrack({{60.0f, GuessingCommand::MOVE, 11, 0}}); }

    // The ink along canvas row y: the largest x that is not white, or -1.
    static int inkedTo(const cctest::RgbaImage& picture, int y) {
        for (int x = picture.width - 1; x >= 0; --x) {
            if (!isWhite(picture, x, y)) return x;
        }
        return -1;
    }

    GameboardPlaybackController* playback = nullptr;
    GrantLog host;
};

}  // namespace boardtest
