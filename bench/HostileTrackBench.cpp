// Replays that a peer's track could make endless, on a real canvas and a real letter rack: each frame is
// the director's whole frame (the replay controller's step, the canvas drawing what it was handed, the
// scene drawn and finished by the GPU). Reports the worst frame, the number of frames, and how far the
// heap rose above where it stood before the replay.
//
// - Skip of the largest drawing the ink allowance lets a player make: goal, no frame over one 60 Hz
//   frame (16.7 ms).
// - Skip of a peer's drawing: moves out to 2^31 (350 KB), 96 KB of random records, 200,000 strokes
//   of no length: the same goal.
// - A guess track of 1,000,000 tile moves, skipped: goal, no frame over one 60 Hz frame, and a heap
//   that rises by 64 MB at most.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "../tests/game/model/gameboard/processing/HostileTracks.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "HeadlessStage.h"
#include "RecordedDrawings.h"
#include "ServerBlob.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/PoolManager.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/controller/GameboardPlaybackController.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/screens/gameboard/TileRackV2.h"

namespace {

using Clock = std::chrono::steady_clock;

// Size of the local canvas. Every point of a replayed drawing is scaled to it, and it is also the
// author's size assumed until the track gives another.
constexpr float kCanvasWidth = 320;
constexpr float kCanvasHeight = 346;
constexpr int kMaxInkKilobytes = 199;
// Given both to GameSettings and to the game's user 1, so the player on this device is the one who
// drew and the guess comes from user 22.
constexpr uint64_t kLocal = 11;
// Ends the loop for a replay that never reaches an outcome. A "frames" counter of 20000 therefore
// means the replay was cut off, not finished.
constexpr int kFrameLimit = 20000;

// Bytes handed out by malloc and not yet freed. Large blocks are mapped separately and appear only
// in hblkhd, so without that term a big vector would be missed.
double heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// One short stroke: pen down, a move 0.1 s later, pen up. It keeps the drawing's share of the
// replay small where the guess is the load being measured.
std::vector<char> smallDrawing() {
    DrawingRecorder recorder;
    recorder.startRecording();
    recorder.recordCurrWord("cat");
    recorder.recordDrawingWord();
    sendDrawingCommand(recorder, 4, 40, 40);
    recorder.update(0.1f);
    sendDrawingCommand(recorder, DrawingCommand::PEN_MOVE, 80, 60);
    sendDrawingCommand(recorder, 5);
    return recorder.getDrawingForSubmit();
}

// A guess that lays out twelve tiles and then makes `count` moves. The tiles are recorded first
// because the moves refer to them by id.
std::vector<char> guessOfMoves(int count) {
    GuessingRecorder recorder;
    recorder.startRecording(1.0f);
    GuessingCommand tiles(GuessingCommand::SET_TILES);
    tiles.tiles = "CATXYZQWERBN";
    recorder.recordCommand(&tiles);
    for (int i = 0; i < count; ++i) {
        GuessingCommand move(GuessingCommand::MOVE);
        // The two ids trade places on each turn: three moves give 8 to 0, 0 to 8, 8 to 0.
        move.firstTileId = i % 2 == 0 ? 8 : 0;
        move.secondTileId = i % 2 == 0 ? 0 : 8;
        recorder.recordCommand(&move);
    }
    return recorder.getGuessForSubmit();
}

// The replay board's part, on a canvas and a rack: points are scaled from the author's canvas as the
// board scales them.
class CanvasBoard : public GameboardPlaybackController::Board {
public:
    // Both pointers are borrowed: the scene holds the nodes, and they must stay alive for as long
    // as the controller can call this board.
    CanvasBoard(DrawingArea* area, TileRackV2* rack) : m_area(area), m_rack(rack) {}

    // Commands are applied strictly in order, since a size, colour or canvas record changes how
    // the points after it are drawn. The flag makes no difference here.
    void processRemoteDrawingCommands(const DrawingParser::Commands& commands, bool) override {
        for (const auto& command : commands) apply(*command);
    }
    void processRemoteGuessingCommands(const GuessingParser::Commands& commands) override {
        for (const auto& command : commands) {
            if (command->code == GuessingCommand::SET_TILES) {
                // The rack gets a local copy, so nothing it does to its argument can reach the
                // parsed command.
                std::string tiles = command->tiles;
                m_rack->setTilesForPlayback(tiles);
            } else if (command->code == GuessingCommand::MOVE) {
                m_rack->moveRemoteTiles(command->firstTileId, command->secondTileId);
            }
        }
    }
    // The outcome callbacks do nothing: the replay loop asks the controller itself whether the
    // outcome is decided.
    void showIncorrectGuess() override {}
    void showCorrectGuess() override {}
    void doPageTearSuccess() override {}
    void doPageTearFailure() override {}
    void OnTapToStart() override {}

private:
    // Turns one record into a call on the canvas. Types without a case are passed over, so random
    // records cannot stop the replay here.
    void apply(const DrawingCommand& command) {
        switch (command.type) {
            case 2:
                m_area->setToolSize(command.penSize, false);
                break;
            case 3:
                m_area->setToolColor(command.color, false);
                break;
            case 4:
                m_area->remotePenDown(scaledX(command.x), scaledY(command.y));
                break;
            case 5:
                m_area->penUp();
                break;
            case 1:
                // The size is stored even when it is zero or negative. The canvas is then not told
                // of it, and remoteUsable() turns scaling off until a usable size arrives.
                m_remoteWidth = command.canvasWidth;
                m_remoteHeight = command.canvasHeight;
                if (m_remoteWidth > 0 && m_remoteHeight > 0)
                    m_area->setDrawingSize(m_remoteWidth, m_remoteHeight);
                break;
            case 9:
                m_area->setEraserEnabled(true, false);
                break;
            case 10:
                m_area->setEraserEnabled(false, false);
                break;
            case 12:
                // Clears to opaque white, while type 15 clears to the colour carried by the
                // command.
                m_area->clear(0xFFFFFFFFu);
                break;
            case 15:
                m_area->clear(command.color);
                break;
            case 14:
                m_area->setTool(command.toolId, false);
                break;
            case DrawingCommand::PEN_MOVE:
                m_area->penMove(scaledX(command.x), scaledY(command.y), true);
                break;
            default:
                break;
        }
    }
    // Guards the divisions below against a zero size. It asks for both sides, so one bad side
    // leaves x and y alike unscaled.
    bool remoteUsable() const { return m_remoteWidth > 0 && m_remoteHeight > 0; }
    // With an author's canvas 640 wide, x = 160 becomes 160 / 640 * 320 = 80. Nothing is clamped,
    // so a far-off point reaches the canvas still far off.
    float scaledX(float x) const { return remoteUsable() ? x / m_remoteWidth * kCanvasWidth : x; }
    float scaledY(float y) const { return remoteUsable() ? y / m_remoteHeight * kCanvasHeight : y; }

    DrawingArea* m_area;
    TileRackV2* m_rack;
    // Starting at the local size makes the scale exactly 1 for a track that has no canvas record.
    float m_remoteWidth = kCanvasWidth;
    float m_remoteHeight = kCanvasHeight;
};

// This thread's processor time in milliseconds: on a busy machine the wall clock also counts the time
// other programs had the processor.
double threadMs() {
    timespec now{};
    // Counts the calling thread only, so work done by a graphics driver's own threads shows in the
    // wall time but not here.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Each maximum is kept by itself, so the worst wall time and the worst processor time may belong
// to different frames. heapRise is in bytes and cannot fall below zero.
struct FrameFigures {
    double worstMs = 0;
    double worstCpuMs = 0;
    int frames = 0;
    double heapRise = 0;
};

// Plays the replay of the two tracks with the skip pressed at once, frame by frame, to its outcome.
FrameFigures skippedReplay(const std::vector<char>& drawing, const std::vector<char>& guess) {
    // Models and games are global, so each replay starts by emptying them and builds its own; the
    // end of the function empties them again.
    Model::sharedModel()->clearInstanceMap();
    Model::sharedModel()->addFactory(Model::TILE_RACK, &TileRackModel::create);
    auto* model = static_cast<GameboardModel*>(GameboardModel::create());
    Model::sharedModel()->add(Model::GAMEBOARD, model);
    // Handed to GameDataManager below and not deleted here. The pointer is still used after that
    // to read the game's key.
    auto* game = new GameData();
    game->SetGameKey("11:game_bench");
    game->GetUser(1).UserID = kLocal;
    game->GetUser(1).drawingBlob = std::make_unique<ServerBlob>("11:drawing_bench_1", "");
    // The track is binary and may hold zero bytes, so its length goes along with it.
    game->GetUser(1).drawingBlob->SetData(drawing.data(), static_cast<int>(drawing.size()));
    game->GetUser(2).UserID = 22;
    game->GetUser(2).guessBlob = std::make_unique<ServerBlob>("22:guess_bench_2", "");
    game->GetUser(2).guessBlob->SetData(guess.data(), static_cast<int>(guess.size()));
    game->SetCurrentPlayer(1);
    GameDataManager::GetInstance()->Clear();
    GameDataManager::GetInstance()->AddNewGameToList(game);
    GameDataManager::GetInstance()->SetActiveGameID(game->GetGameKey());

    cocos2d::Director* director = cocos2d::Director::getInstance();
    // The scene comes from headlessStage(), which must have succeeded before this function is
    // called.
    cocos2d::Scene* scene = director->getRunningScene();
    DrawingArea* area = DrawingArea::drawingAreaWithSize(cocos2d::Size(kCanvasWidth, kCanvasHeight));
    // 222 + 346 = 568, so the canvas fills the top of the 568-high window.
    area->setPosition(0, 222);
    scene->addChild(area);
    area->reset();
    area->resizeDrawingArea(cocos2d::Size(kCanvasWidth, kCanvasHeight), 0);
    TileRackV2* rack = TileRackV2::create();
    scene->addChild(rack);
    // The same word the drawings are recorded with.
    std::string word = "cat";
    rack->initForPlayback(word);
    CanvasBoard board(area, rack);

    GameboardPlaybackController* controller = GameboardPlaybackController::create();
    // The controller is registered and has its board before the state changes, so playback begins
    // with both in place.
    model->setController(GameboardModel::STATE_PLAYBACK, controller);
    controller->setBoard(&board);
    model->setState(GameboardModel::STATE_PLAYBACK, false, false);
    // One finished frame before measuring keeps the cost of first drawing the canvas and rack out
    // of the figures.
    director->drawScene();
    glFinish();
    // Taken once the tracks and nodes exist, so the rise covers only what the replay itself adds.
    const double heapBefore = heapInUse();
    // Work done inside this call and the next falls in no timed frame, but memory they leave
    // allocated counts in the heap rise.
    cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::TapToStart);
    controller->setFastPlay(true);
    FrameFigures figures;
    // Both conditions are needed: the outcome may still be open after the drawing has ended, and
    // the drawing may still be playing when the outcome is known.
    while ((controller->getDrawingParser().getIsPlaying() || !controller->isOutcomeDecided()) &&
           figures.frames < kFrameLimit) {
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadMs();
        director->drawScene();
        // drawScene() alone does not empty the autorelease pool; the director's main loop does
        // that after it. Without this, temporary objects would pile up and be counted as heap
        // rise.
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        // Waits for the GPU. Otherwise the clock would stop once the commands were queued, and
        // their cost would slip into a later frame.
        glFinish();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        figures.worstMs = std::max(figures.worstMs, ms);
        figures.worstCpuMs = std::max(figures.worstCpuMs, threadMs() - cpuStart);
        // Sampled after the clock has been read and the pool emptied, so memory both taken and
        // released within one frame is not seen.
        figures.heapRise = std::max(figures.heapRise, heapInUse() - heapBefore);
        ++figures.frames;
    }
    // The board lives on this function's stack, so the controller must let go of it before the
    // return.
    controller->setBoard(nullptr);
    // Playback is left while the canvas and rack still exist; only then are they removed from the
    // scene, which the next replay uses again.
    model->setState(GameboardModel::STATE_NONE, false, false);
    scene->removeAllChildren();
    director->drawScene();
    Model::sharedModel()->clearInstanceMap();
    GameDataManager::GetInstance()->SetActiveGameID("");
    GameDataManager::GetInstance()->Clear();
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return figures;
}

void report(benchmark::State& state, const FrameFigures& worst) {
    state.counters["worst_frame_ms"] = worst.worstMs;
    state.counters["worst_frame_cpu_ms"] = worst.worstCpuMs;
    state.counters["frames"] = worst.frames;
    // Bytes to megabytes of 2^20: 67,108,864 becomes 64.
    state.counters["heap_rise_MB"] = worst.heapRise / (1 << 20);
}

void BM_SkipOfAMaxInkDrawing(benchmark::State& state) {
    if (!headlessStage(320, 568)) {
        state.SkipWithError("no headless GL context");
        return;
    }
    // Set before the replay, which gives user 1 the same id.
    GameSettings::SetMobileUserID(kLocal);
    const std::vector<char> drawing =
        fullInkDrawing(kMaxInkKilobytes, "cat", 320, kCanvasWidth, kCanvasHeight);
    // A single move keeps the guess cheap, so the frames measured are those of the drawing.
    const std::vector<char> guess = guessOfMoves(1);
    FrameFigures worst;
    // The tracks are built before the loop. The benchmark's own time covers a whole replay with
    // its setup and teardown, so the goals are read from the counters instead.
    for (auto _ : state) {
        const FrameFigures figures = skippedReplay(drawing, guess);
        worst.worstMs = std::max(worst.worstMs, figures.worstMs);
        worst.worstCpuMs = std::max(worst.worstCpuMs, figures.worstCpuMs);
        worst.frames = std::max(worst.frames, figures.frames);
        worst.heapRise = std::max(worst.heapRise, figures.heapRise);
    }
    state.counters["track_KB"] = static_cast<double>(drawing.size()) / 1024;
    report(state, worst);
}

// Arguments: 0 moves out to 2^31, 1 random records, 2 strokes of no length.
void BM_HostileDrawingSkipped(benchmark::State& state) {
    if (!headlessStage(320, 568)) {
        state.SkipWithError("no headless GL context");
        return;
    }
    GameSettings::SetMobileUserID(kLocal);
    DrawingToolSize::ComputeMinMaxPenSize(320);
    // Chosen by the benchmark's argument: 0 gives 358,400 bytes of far moves, 1 gives 98,304 bytes
    // of random records, and any other value gives the strokes.
    const std::vector<char> drawing = state.range(0) == 0   ? hostile::farMoves(350 * 1024)
                                      : state.range(0) == 1 ? hostile::randomRecords(96 * 1024, 11)
                                                            : hostile::zeroLengthStrokes(200000);
    const std::vector<char> guess = guessOfMoves(1);
    FrameFigures worst;
    for (auto _ : state) {
        const FrameFigures figures = skippedReplay(drawing, guess);
        worst.worstMs = std::max(worst.worstMs, figures.worstMs);
        worst.worstCpuMs = std::max(worst.worstCpuMs, figures.worstCpuMs);
        worst.frames = std::max(worst.frames, figures.frames);
        worst.heapRise = std::max(worst.heapRise, figures.heapRise);
    }
    state.counters["track_KB"] = static_cast<double>(drawing.size()) / 1024;
    report(state, worst);
}

void BM_MillionGuessMovesSkipped(benchmark::State& state) {
    if (!headlessStage(320, 568)) {
        state.SkipWithError("no headless GL context");
        return;
    }
    GameSettings::SetMobileUserID(kLocal);
    const std::vector<char> drawing = smallDrawing();
    // Here the guess is the load, so it is paired with the one-stroke drawing.
    const std::vector<char> guess = guessOfMoves(1000000);
    FrameFigures worst;
    for (auto _ : state) {
        const FrameFigures figures = skippedReplay(drawing, guess);
        worst.worstMs = std::max(worst.worstMs, figures.worstMs);
        worst.worstCpuMs = std::max(worst.worstCpuMs, figures.worstCpuMs);
        worst.frames = std::max(worst.frames, figures.frames);
        worst.heapRise = std::max(worst.heapRise, figures.heapRise);
    }
    state.counters["track_MB"] = static_cast<double>(guess.size()) / (1 << 20);
    report(state, worst);
}

}  // namespace

// One iteration is one whole replay. The result is the worst of its many frames, not an average
// that needs repeating.
BENCHMARK(BM_SkipOfAMaxInkDrawing)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileDrawingSkipped)
    ->ArgName("shape")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_MillionGuessMovesSkipped)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
