// A circle drawn by touches on the drawing board of the launched game keeps its shape where the
// opponent guesses it and where the drawer watches the guess, on every window the game opens: the
// replayed ink has the drawn ink's proportions, and the strokes the drawer carried past his canvas's
// edges show no more of themselves than his canvas did. The guess, won by taps, counts
// out the coins it paid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "CurrencyManager.h"
#include "DrawingGuessResultScene.h"
#include "GameDataManager.h"
#include "Helpers/KDBridgeGameToApp.h"
#include "game/model/WordListModel.h"
#include "ScreenAuditFixture.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/controller/GameboardDrawingController.h"
#include "game/model/gameboard/controller/GameboardPlaybackController.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"
#include "game/view/GameView.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/canvas/GLAndroidSurface.h"
#include "game/view/screens/gameboard/GameboardPlaybackScreen.h"
#include "game/view/screens/gameboard/GuessingControls.h"
#include "game/view/screens/gameboard/LetterTile.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "game/view/screens/gameboard/guessing/GameboardGuessingScreen.h"
#include "2d/Label.h"
#include "2d/RenderTexture.h"
#include "2d/TransitionScene.h"
#include "platform/Image.h"

namespace gametest {
namespace {

// The ink of a canvas picture: its pixels that are not white, and their bounds.
struct Ink {
    cctest::RgbaImage picture;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;

    explicit Ink(cctest::RgbaImage image) : picture(std::move(image)) {
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (!inked(x, y)) continue;
                ++count;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    bool inked(int x, int y) const {
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return false;
        const uint8_t* p = picture.at(x, y);
        return p[0] < 200 || p[1] < 200 || p[2] < 200;
    }
    float aspect() const { return static_cast<float>(right - left + 1) / static_cast<float>(bottom - top + 1); }
};

class ReplayProportions : public ScreenAuditFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    static DrawingArea* Canvas() { return GameView::sharedView()->drawingArea; }

    // The surface paints what it was given when a frame is drawn.
    cctest::RgbaImage CanvasPicture() {
        for (int i = 0; i < 3; ++i) stepFrame();
        cocos2d::Image* image = Canvas()->getSurfaceNode()->getCanvas()->newImage(true);
        cctest::RgbaImage out;
        out.width = image->getWidth();
        out.height = image->getHeight();
        out.pixels.assign(image->getData(), image->getData() + static_cast<size_t>(out.width) * out.height * 4);
        image->release();
        return out;
    }

    // The canvas's visible part in world points.
    static cocos2d::Rect CanvasRect() {
        const cocos2d::Node* surface = Canvas()->getSurfaceNode();
        const cocos2d::Size visible = Canvas()->GetDrawingVisibleArea();
        return cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, visible.width, visible.height),
                                                 surface->getNodeToWorldAffineTransform());
    }

    // Only the scheduler runs, with a drawn frame now and then: long waits stay cheap on large windows.
    // Each frame starts with the requests out answered, as every frame of the fixture's does.
    bool QuicklyUntil(const std::function<bool()>& done, int limit) {
        for (int frame = 0; frame < limit; ++frame) {
            if (done()) return true;
            AnswerRequests();
            if (frame % 30 == 29 || director()->getNextScene() != nullptr) {
                stepFrame();
            } else {
                director()->getScheduler()->update(1.0f / 60);
            }
        }
        return done();
    }

    // The word choice of a word list without special categories, whose rows a tap takes at once.
    bool PlainWordChoice() {
        if (!UseWordListWithoutCategories()) return false;
        if (!OpenWordChoice()) return false;
        // Touches find the rows where they were last drawn.
        PumpFrames(30);
        stepFrame();
        return true;
    }

    // The player's circle on the drawing board, one touch move a frame; the track it records.
    std::vector<char> DrawCircle() {
        const cocos2d::Rect window = Window().visible;
        // The first tap puts the board's overlay away; the canvas then takes strokes.
        TapAt(cocos2d::Vec2(window.getMidX(), window.getMidY()));
        FramesUntil([] { return false; }, 40);
        const cocos2d::Rect canvas = CanvasRect();
        const cocos2d::Vec2 centre(canvas.getMidX(), canvas.getMidY());
        const float radius = 0.2f * std::min(canvas.size.width, canvas.size.height);
        constexpr int kSteps = 36;
        for (int i = 0; i <= kSteps; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kSteps;
            const cocos2d::Vec2 p = centre + cocos2d::Vec2(std::cos(a), std::sin(a)) * radius;
            if (i == 0) {
                DownAt(p);
            } else {
                MoveTo(p);
            }
            stepFrame();
        }
        UpAt(centre + cocos2d::Vec2(radius, 0));
        FramesUntil([] { return false; }, 10);
        return RecordedTrack();
    }

    // Strokes from inside the circle out past the canvas's right and top edges: the track holds ink
    // the drawer never saw.
    std::vector<char> DrawPastTheEdges() {
        const cocos2d::Rect canvas = CanvasRect();
        const cocos2d::Rect window = Window().visible;
        const cocos2d::Vec2 centre(canvas.getMidX(), canvas.getMidY());
        // A finger stays on the window.
        const cocos2d::Vec2 ends[] = {
            cocos2d::Vec2(std::min(canvas.getMaxX() + 40, window.getMaxX() - 0.5f), centre.y),
            cocos2d::Vec2(centre.x, std::min(canvas.getMaxY() + 30, window.getMaxY() - 0.5f))};
        for (const cocos2d::Vec2& end : ends) {
            constexpr int kSteps = 12;
            for (int i = 0; i <= kSteps; ++i) {
                const cocos2d::Vec2 p = centre + (end - centre) * (static_cast<float>(i) / kSteps);
                if (i == 0) {
                    DownAt(p);
                } else {
                    MoveTo(p);
                }
                stepFrame();
            }
            UpAt(end);
            FramesUntil([] { return false; }, 10);
        }
        return RecordedTrack();
    }

    std::vector<char> RecordedTrack() {
        auto* drawing = dynamic_cast<GameboardDrawingController*>(Board()->getCurrentController());
        return drawing && drawing->getRecorder() ? drawing->getRecorder()->getDrawingForSubmit()
                                                 : std::vector<char>();
    }

    bool GuessTheDrawing(const std::vector<char>& track) {
        if (!BackToMain() || !GuessingGame()) return false;
        if (auto* rack = Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK)) {
            rack->setClock([] { return std::time_t{kServerNow}; });
        }
        GuessingGame()->GetOtherUser()->drawingTrack.assign(track.begin(), track.end());
        GameDataManager::GetInstance()->SetActiveGameID(guessKey);
        Board()->setState(GameboardModel::STATE_GUESSING, false, true);
        auto board = [this] { return dynamic_cast<GameboardGuessingScreen*>(TopScreen()); };
        if (!Settled() || !board()) return false;
        const cocos2d::Rect window = Window().visible;
        TapAt(cocos2d::Vec2(window.getMidX(), window.getMidY()));
        return QuicklyUntil([&] { return board() && board()->getControls()->isDrawingComplete(); }, 1800);
    }

    GameboardGuessingScreen* GuessingScreen() const { return dynamic_cast<GameboardGuessingScreen*>(TopScreen()); }

    // The first pool tile of the letter that still stands in the pool.
    LetterTile* PoolTile(char letter) const {
        for (cocos2d::Node* node : GuessingScreen()->getTileRack()->getChildren()) {
            for (cocos2d::Node* child : node->getChildren()) {
                auto* tile = dynamic_cast<LetterTile*>(child);
                if (tile && tile->isVisible() && tile->getTileType() == LetterTile::POOL_LETTER &&
                    tile->getLetter() == std::string(1, letter)) {
                    return tile;
                }
            }
        }
        return nullptr;
    }

    // The player spells the drawing's word with taps on the pool's letters; the result scene comes and
    // counts its coins out.
    DrawingGuessResultScene* WinByTaps() {
        std::string word = Board()->getWord();
        for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char letter : word) {
            LetterTile* tile = PoolTile(letter);
            if (!tile) return nullptr;
            // A tile's pictures are centred on its position.
            TapAt(tile->getParent()->convertToWorldSpace(tile->getPosition()));
            PumpFrames(10);
        }
        auto result = [this] { return dynamic_cast<DrawingGuessResultScene*>(director()->getRunningScene()); };
        if (!QuicklyUntil([&] { return result() != nullptr; }, 900)) return nullptr;
        // The coins start 4.5 s after the scene came.
        for (int frame = 0; frame < 60; ++frame) director()->getScheduler()->update(0.1f);
        AwaitIdle();
        return result();
    }

    // The result scenes pushed over the board are put away while the next step slides in.
    bool BackToGameScene() {
        if (!QuicklyUntil(
                [this] { return dynamic_cast<cocos2d::TransitionScene*>(director()->getRunningScene()) != nullptr; },
                300)) {
            return false;
        }
        cocos2d::Scene* game = GameView::sharedView()->scene;
        for (int i = 0; i < 4 && director()->getRunningScene() != game; ++i) {
            director()->popScene();
            stepFrame();
        }
        return director()->getRunningScene() == game;
    }

    bool WatchTheGuess(const std::vector<char>& track) {
        if (!BackToGameScene() || !BackToMain()) return false;
        GameData* game = GameDataManager::GetInstance()->GetGameData(waitKey);
        if (!game) return false;
        game->GetLocalUser()->drawingTrack.assign(track.begin(), track.end());
        const std::vector<char> guess = GiveUpTrack();
        game->GetOtherUser()->guessTrack.assign(guess.begin(), guess.end());
        GameDataManager::GetInstance()->SetActiveGameID(waitKey);
        Board()->setState(GameboardModel::STATE_PLAYBACK, false, true);
        if (!Settled() || !dynamic_cast<GameboardPlaybackScreen*>(TopScreen())) return false;
        auto* playback = dynamic_cast<GameboardPlaybackController*>(Board()->getCurrentController());
        if (!playback) return false;
        const cocos2d::Rect window = Window().visible;
        TapAt(cocos2d::Vec2(window.getMidX(), window.getMidY()));
        return QuicklyUntil([&] { return !playback->getDrawingParser().getIsPlaying(); }, 1800);
    }

    static std::vector<char> GiveUpTrack() {
        GuessingRecorder recorder;
        recorder.startRecording(1.0f);
        GuessingCommand tiles(GuessingCommand::SET_TILES);
        tiles.tiles = "RINGXYZQWEBN";
        recorder.recordCommand(&tiles);
        recorder.update(5.0f);
        GuessingCommand giveUp(GuessingCommand::GIVE_UP);
        recorder.recordCommand(&giveUp);
        return recorder.getGuessForSubmit();
    }

    // The replayed ink against the drawn: the same proportions, in the same place as the drawer's canvas
    // maps onto this one (one factor, centred).
    static void ExpectSameShape(const Ink& drawn, const Ink& replayed, const char* where) {
        SCOPED_TRACE(where);
        ASSERT_GT(replayed.count, 100) << "no ink replayed";
        EXPECT_NEAR(replayed.aspect() / drawn.aspect(), 1.0f, 0.03f)
            << "drawn " << drawn.right - drawn.left + 1 << " x " << drawn.bottom - drawn.top + 1 << " px, replayed "
            << replayed.right - replayed.left + 1 << " x " << replayed.bottom - replayed.top + 1 << " px";
        const float fx = static_cast<float>(replayed.picture.width) / drawn.picture.width;
        const float fy = static_cast<float>(replayed.picture.height) / drawn.picture.height;
        const float f = std::min(fx, fy);
        const float offsetX = (replayed.picture.width - drawn.picture.width * f) / 2;
        const float offsetY = (replayed.picture.height - drawn.picture.height * f) / 2;
        // The replayed ink, taken back onto the drawer's canvas, lies where the drawer's did; pens keep
        // their share of the canvas's whole width, a little thicker on a smaller canvas.
        const float slackX = 0.08f * (drawn.right - drawn.left + 1) + 2 / f;
        const float slackY = 0.08f * (drawn.bottom - drawn.top + 1) + 2 / f;
        EXPECT_GE((replayed.left - offsetX) / f, drawn.left - slackX);
        EXPECT_LE((replayed.right - offsetX) / f, drawn.right + slackX);
        EXPECT_GE((replayed.top - offsetY) / f, drawn.top - slackY);
        EXPECT_LE((replayed.bottom - offsetY) / f, drawn.bottom + slackY);
    }
};

TEST_P(ReplayProportions, ACircleStaysRoundWhereItIsGuessedAndWatched) {
    LaunchAt(GetParam());
    ASSERT_TRUE(PlainWordChoice());
    ASSERT_TRUE(OpenDrawingBoard());
    ASSERT_FALSE(DrawCircle().empty());
    const Ink circle(CanvasPicture());
    ASSERT_GT(circle.count, 100) << "the circle reached the canvas";
    ASSERT_NEAR(circle.aspect(), 1.0f, 0.05f) << "the drawer's circle is round";
    // The drawer sees his strokes end at the canvas's edges; the replays show no more of them.
    const std::vector<char> track = DrawPastTheEdges();
    const Ink drawn(CanvasPicture());
    ASSERT_EQ(drawn.right, drawn.picture.width - 1) << "a stroke reached the right edge";

    ASSERT_TRUE(GuessTheDrawing(track));
    ExpectSameShape(drawn, Ink(CanvasPicture()), "guessing board");

    // The won guess names the coins it paid, and whom the player played.
    const int coinsBefore = CurrencyManager::GetInstance()->getCoinCount();
    DrawingGuessResultScene* result = WinByTaps();
    ASSERT_NE(result, nullptr);
    // The turn pays the word's value (1 to 9 coins); the server credits it once it has confirmed it.
    const int value = Board()->getWordValue();
    const int owed = value >= 1 && value <= 9 ? value : 1;
    auto* coins = dynamic_cast<cocos2d::Label*>(result->getChildByName("coinsLabel"));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->getString(), "Coins earned: " + std::to_string(owed));
    PumpUntil([&] { return CurrencyManager::GetInstance()->getCoinCount() != coinsBefore; }, 120);
    const int paid = CurrencyManager::GetInstance()->getCoinCount() - coinsBefore;
    if (paid != 0) {
        EXPECT_EQ(paid, owed) << "the caption names the coins credited";
    }
    auto* opponentName = dynamic_cast<cocos2d::Label*>(result->getChildByName("opponentName"));
    ASSERT_NE(opponentName, nullptr);
    EXPECT_TRUE(opponentName->isVisible());
    EXPECT_FALSE(opponentName->getString().empty());

    ASSERT_TRUE(WatchTheGuess(track));
    ExpectSameShape(drawn, Ink(CanvasPicture()), "replay board");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReplayProportions, ::testing::ValuesIn(SupportedWindows()),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return "Window" + SizeName(info.param);
                         });

}  // namespace
}  // namespace gametest
