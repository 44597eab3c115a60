// The timed board's fast finish: the largest drawing the ink allowance lets a player make, handed to the
// timed board by the timed-mode manager (fetched from a drawings host on loopback), started from its
// card and guessed right at once; then each frame is the director's whole frame (the board's fast-play
// step of at most 10 ms, the canvas drawing what it was handed, the scene drawn and finished by the GPU)
// until the drawing has been replayed whole. Goal: no frame over one 60 Hz frame (16.7 ms).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#undef DELETE

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "../tests/game/FreshScreenStack.h"
#include "2d/SpriteFrameCache.h"
#include "BlitzquizManager.h"
#include "DisplaySettings.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "HeadlessStage.h"
#include "KDEventsManager.h"
#include "RecordedDrawings.h"
#include "ViewMetrics.h"
#include "YondelServer.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/PoolManager.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/GameboardNotificationObjects.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/controller/guessing/GameboardBlitzquizController.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/view/GameView.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/gameboard/guessing/GameboardBlitzquizScreen.h"
#include "platform/FileUtils.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 320;
constexpr int kHeight = 568;
constexpr int kMaxInkKilobytes = 199;
// Upper bound on the frames of one fast finish, so a parser that never stops playing cannot hang
// the run.
constexpr int kFrameLimit = 20000;
// The same word goes into the recorded track, the challenge entry and the submitted guess;
// changing it in one of those places alone would make the guess wrong.
constexpr char kWord[] = "LIGHTHOUSE";
constexpr char kKey[] = "900001:drawing_bench";

// CPU time of the calling thread alone: time spent asleep or waiting is left out, and so is the
// work of other threads such as the drawings host. A reading of 2 s and 500,000,000 ns gives 2500
// ms.
double threadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The director over a headless phone-sized frame with the bundle's art, and a drawings host on loopback
// that answers every path with the track; null without GL or without the bundle.
class TimedBoardStage {
public:
    // The first call builds the stage and later calls return the same result, so a failed init
    // stays null and is not tried again. The stage is never deleted, because the detached server
    // thread goes on using its host until the process ends.
    static TimedBoardStage* get() {
        static TimedBoardStage* stage = [] {
            auto* made = new TimedBoardStage();
            return made->init() ? made : nullptr;
        }();
        return stage;
    }

    const std::vector<char>& track() const { return _track; }

private:
    bool init() {
        if (!headlessStage(kWidth, kHeight)) return false;
        cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
        // The search paths come before the sheets, whose names are relative to them.
        files->addSearchPath(CC_BUNDLE_DIR);
        files->addSearchPath(std::string(CC_BUNDLE_DIR) + "/fonts");
        for (const char* sheet : {"SpriteSheets/768x1024/UI.plist", "SpriteSheets/768x1024/more_ui.plist",
                                  "SpriteSheets/768x1024/Graphic.plist",
                                  "SpriteSheets/768x1024/LoadScreen.plist", "UIAtlas.plist", "BGAtlas.plist"})
            cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        // Loading a sheet returns no result, so looking up one known frame serves as the test that
        // the bundle is there.
        if (!cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName("button_skip.png")) return false;
        DisplaySettings::init();
        ViewMetrics::initScales();
        // The track is complete before the server thread starts and does not change afterwards, so
        // the handler can read it without a lock. The closing 320 and 346 are the same figures as
        // the canvas made in showTimedBoard.
        _track = fullInkDrawing(kMaxInkKilobytes, kWord, 320, 320, 346);
        _host.Get(".*", [this](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(_track.data(), _track.size(), "application/octet-stream");
        });
        // Binding is kept apart from listening so that the port the system picked is known here,
        // in time for the URL below.
        const int port = _host.bind_to_any_port("127.0.0.1");
        if (port <= 0) return false;
        _serving = std::thread([this] { _host.listen_after_bind(); });
        // Listening blocks for as long as the host serves, so the thread is detached instead of
        // joined.
        _serving.detach();
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/drawings";
        // Set before YondelServer::Init, and with overwriting on, so that an address already in
        // the environment does not win over the loopback host.
        setenv("CC_DRAWINGS_URL", url.c_str(), 1);
        YondelServer::Init();
        return true;
    }

    std::vector<char> _track;
    httplib::Server _host;
    std::thread _serving;
};

// The figures of one fast finish. The two worst values are taken separately and may come from
// different frames.
struct FrameFigures {
    double worstMs = 0;
    double worstCpuMs = 0;
    double totalMs = 0;
    int frames = 0;
    std::vector<double> frameMs;
};

// The board of state 12 with its screen on a fresh stack, the drawing asked for as an event challenge's
// drawing is, and the frames until it is on the board.
GameboardBlitzquizController* showTimedBoard() {
    // Models left from an earlier pass are dropped first, so each pass starts with a new board.
    Model::sharedModel()->clearInstanceMap();
    Model::sharedModel()->addFactory(Model::TILE_RACK, &TileRackModel::create);
    auto* model = static_cast<GameboardModel*>(GameboardModel::create());
    Model::sharedModel()->add(Model::GAMEBOARD, model);
    cocos2d::Director* director = cocos2d::Director::getInstance();
    ScreenManager* screens = gametest::UseFreshScreenStack(director->getRunningScene());
    screens->registerScreen(ScreenID::GAMEBOARD_BLITZQUIZ, &GameboardBlitzquizScreen::createScreen);
    DrawingArea* area = DrawingArea::drawingAreaWithSize(cocos2d::Size(kWidth, 346));
    // A reference of its own keeps the canvas alive when fastFinish clears the autorelease pool
    // after each frame.
    area->retain();
    GameView::sharedView()->drawingArea = area;
    GameboardBlitzquizController* board = GameboardBlitzquizController::create();
    model->setController(GameboardModel::STATE_BLITZQUIZ, board);
    // A challenge of exactly one drawing, with index 0 pointing at it. It is filled in before the
    // load below asks for the same key.
    KDEventsManager::_KDEventsRunningChallenge.drawingCount = 1;
    KDEventsManager::_KDEventsRunningChallengeDrawingsMap[0] = {kKey, kWord, 0};
    KDEventsManager::_KDEventsRunningChallengeDrawingIndex = 0;
    BlitzquizManager::GetInstance()->LoadDrawingWithKey(kKey, false);
    // The drawing arrives over HTTP while frames go by, and the director runs its scheduled work
    // inside drawScene, so the wait has to draw. With 1 ms of sleep per frame it gives up after 6
    // seconds at the earliest.
    for (int frame = 0; frame < 6000 && !board->hasDrawing(); ++frame) {
        director->drawScene();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The caller has paused the timer, so these further frames stay out of the figures.
    for (int frame = 0; frame < 10; ++frame) director->drawScene();
    return board->hasDrawing() ? board : nullptr;
}

// Takes the board down in order: the state is left while screen and models still exist, then the
// screens and scene are emptied, and the shared maps go last. Whatever the caller wants from the
// board must be read before this.
void leaveTimedBoard() {
    cocos2d::Director* director = cocos2d::Director::getInstance();
    Model::sharedModel()
        ->get<GameboardModel>(Model::GAMEBOARD)
        ->setState(GameboardModel::STATE_NONE, false, false);
    director->drawScene();
    ScreenManager::sharedManager()->clearScreen();
    director->getRunningScene()->removeAllChildren();
    director->drawScene();
    KDEventsManager::Reset();
    Model::sharedModel()->clearInstanceMap();
    GameView::sharedView()->Reset();
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
}

// The card tapped and the word guessed right at once: the rest of the drawing in fast play.
FrameFigures fastFinish(GameboardBlitzquizController* board) {
    cocos2d::Director* director = cocos2d::Director::getInstance();
    auto* notifications = cocos2d::__NotificationCenter::getInstance();
    notifications->postNotification(GameboardNotificationNames::TapToStart);
    // One frame between the two notifications lets the start take effect before the guess arrives.
    director->drawScene();
    notifications->postNotification(GameboardNotificationNames::SubmitGuess,
                                    GameboardNotificationObjects::wrapGuess(kWord));
    // Drains the GPU work of the start, which would otherwise be charged to the first measured
    // frame.
    glFinish();
    FrameFigures figures;
    while (board->getDrawingParser()->getIsPlaying() && figures.frames < kFrameLimit) {
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadMs();
        director->drawScene();
        // The director's main loop is not running here, so the pool it would empty after each
        // frame is emptied by hand, inside the measured time.
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        // Waits for the GPU before the clock is read, so each frame pays for its own drawing and
        // not for the one before.
        glFinish();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        figures.worstMs = std::max(figures.worstMs, ms);
        figures.worstCpuMs = std::max(figures.worstCpuMs, threadMs() - cpuStart);
        figures.totalMs += ms;
        figures.frameMs.push_back(ms);
        ++figures.frames;
    }
    return figures;
}

// Only fastFinish runs with the benchmark's timer on. The time column therefore also holds the tap
// and the guess, while the counters cover just the frames of the replay loop.
void BM_TimedBoardFastFinishOfAFullInkDrawing(benchmark::State& state) {
    TimedBoardStage* stage = TimedBoardStage::get();
    if (stage == nullptr) return state.SkipWithError("no headless GL or no bundle");
    FrameFigures worst;
    double totalMs = 0;
    long frames = 0;
    std::vector<double> frameMs;
    for (auto _ : state) {
        state.PauseTiming();
        GameboardBlitzquizController* board = showTimedBoard();
        if (board == nullptr) return state.SkipWithError("the drawing never reached the board");
        state.ResumeTiming();
        const FrameFigures figures = fastFinish(board);
        state.PauseTiming();
        // Without a taken guess the frames would not be those of fast play, so the run is
        // rejected. The check has to come before leaveTimedBoard.
        if (!board->isGuessTaken()) return state.SkipWithError("the guess was not taken");
        worst.worstMs = std::max(worst.worstMs, figures.worstMs);
        worst.worstCpuMs = std::max(worst.worstCpuMs, figures.worstCpuMs);
        // Keeps the longest pass for the "frames" counter; the sum over the passes is kept apart
        // in frames, for the mean.
        worst.frames = std::max(worst.frames, figures.frames);
        totalMs += figures.totalMs;
        frames += figures.frames;
        frameMs.insert(frameMs.end(), figures.frameMs.begin(), figures.frameMs.end());
        leaveTimedBoard();
        // The timer must be running again here, since the next pass begins by pausing it.
        state.ResumeTiming();
    }
    state.counters["worst_frame_ms"] = worst.worstMs;
    state.counters["worst_frame_cpu_ms"] = worst.worstCpuMs;
    // Weighted by frame, not by pass: 100 frames in 300 ms and 200 frames in 300 ms give 600 / 300
    // = 2 ms, where averaging the two passes' means would give 2.25.
    state.counters["mean_frame_ms"] = frames > 0 ? totalMs / static_cast<double>(frames) : 0;
    std::sort(frameMs.begin(), frameMs.end());
    // Taken over the frames of all passes together. With 200 frames the index is 190, the 191st
    // smallest; the division rounds down, so the index stays below the size even for a single
    // frame.
    state.counters["p95_frame_ms"] = frameMs.empty() ? 0 : frameMs[frameMs.size() * 95 / 100];
    state.counters["frames"] = worst.frames;
    state.counters["track_KB"] = static_cast<double>(stage->track().size()) / 1024;
}

}  // namespace

BENCHMARK(BM_TimedBoardFastFinishOfAFullInkDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
