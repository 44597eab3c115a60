// The replay's fast finish (a correct guess hurries the rest of the drawing): wall-clock time of each
// frame until the largest drawing the ink allowance lets a player make has been replayed whole. The
// controller gives the drawing a frame's work each frame; the goal is to stay within one 60 Hz frame.
// The canvas is left out here; HostileTrackBench draws on a real one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "HeadlessContext.h"
#include "RecordedDrawings.h"
#include "ServerBlob.h"
#include "base/NotificationCenter.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/controller/GameboardPlaybackController.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"
#include "game/view/drawingtools/DrawingToolSize.h"

namespace {

constexpr int kMaxInkKilobytes = 199;
constexpr double kFrameMilliseconds = 1000.0 / 60.0;
constexpr uint64_t kLocal = 11;

std::vector<char> shortGuess() {
    GuessingRecorder recorder;
    recorder.startRecording(1.0f);
    recorder.update(0.5f);
    GuessingCommand move(GuessingCommand::MOVE);
    recorder.recordCommand(&move);
    return recorder.getGuessForSubmit();
}

// The board takes the commands as they come; the canvas is not part of this measurement.
class CountingBoard : public GameboardPlaybackController::Board {
public:
    void processRemoteDrawingCommands(const DrawingParser::Commands& commands, bool) override {
        drawn += static_cast<long>(commands.size());
    }
    void processRemoteGuessingCommands(const GuessingParser::Commands&) override {}
    void showIncorrectGuess() override {}
    void showCorrectGuess() override {}
    void doPageTearSuccess() override {}
    void doPageTearFailure() override {}
    void OnTapToStart() override {}
    long drawn = 0;
};

void BM_FastFinishOfAFullInkDrawing(benchmark::State& state) {
    if (!headlessContext()) {
        state.SkipWithError("no headless GL");
        return;
    }
    const std::vector<char> drawing = fullInkDrawing(kMaxInkKilobytes, "lighthouse", 310);
    const std::vector<char> guess = shortGuess();
    GameSettings::SetMobileUserID(kLocal);
    double milliseconds = 0;
    double worst = 0;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Model::sharedModel()->clearInstanceMap();
        auto* model = static_cast<GameboardModel*>(GameboardModel::create());
        Model::sharedModel()->add(Model::GAMEBOARD, model);
        auto* game = new GameData();
        game->SetGameKey("11:game_bench");
        game->GetUser(1).UserID = kLocal;
        game->GetUser(1).drawingBlob = std::make_unique<ServerBlob>("11:drawing_bench_1", "");
        game->GetUser(1).drawingBlob->SetData(drawing.data(), static_cast<int>(drawing.size()));
        game->GetUser(2).UserID = 22;
        game->GetUser(2).guessBlob = std::make_unique<ServerBlob>("22:guess_bench_2", "");
        game->GetUser(2).guessBlob->SetData(guess.data(), static_cast<int>(guess.size()));
        game->SetCurrentPlayer(1);
        GameDataManager::GetInstance()->Clear();
        GameDataManager::GetInstance()->AddNewGameToList(game);
        GameDataManager::GetInstance()->SetActiveGameID(game->GetGameKey());
        GameboardPlaybackController* controller = GameboardPlaybackController::create();
        model->setController(GameboardModel::STATE_PLAYBACK, controller);
        CountingBoard board;
        controller->setBoard(&board);
        model->setState(GameboardModel::STATE_PLAYBACK, false, false);
        cocos2d::__NotificationCenter::getInstance()->postNotification(
            GameboardNotificationNames::TapToStart);
        if (state.range(0) == 0) {
            // The right word typed: the fast-play flag hurries the rest, a frame's work a frame.
            const char* word = "lighthouse";
            cocos2d::__NotificationCenter::getInstance()->postNotification(
                GameboardNotificationNames::SubmitGuess,
                reinterpret_cast<cocos2d::Ref*>(const_cast<char*>(word)));
        } else {
            // The guess track ends first: the fast finish, a frame's work a frame.
            while (!controller->isOutcomeDecided()) controller->update(1.0f / 60);
        }
        state.ResumeTiming();
        while (controller->getDrawingParser().getIsPlaying()) {
            const auto start = std::chrono::steady_clock::now();
            controller->update(1.0f / 60);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            milliseconds += ms;
            worst = std::max(worst, ms);
            ++frames;
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(board.drawn);
        model->setState(GameboardModel::STATE_NONE, false, false);
        Model::sharedModel()->clearInstanceMap();
        GameDataManager::GetInstance()->SetActiveGameID("");
        GameDataManager::GetInstance()->Clear();
        state.ResumeTiming();
    }
    state.counters["ms_per_frame"] = milliseconds / static_cast<double>(frames);
    state.counters["worst_frame_ms"] = worst;
    state.counters["frame_fraction"] = milliseconds / static_cast<double>(frames) / kFrameMilliseconds;
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["track_bytes"] = static_cast<double>(drawing.size());
}

}  // namespace

BENCHMARK(BM_FastFinishOfAFullInkDrawing)
    ->ArgName("track_end")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
