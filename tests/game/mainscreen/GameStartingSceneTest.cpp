/*
 * Drives the game-start screen through its handlers and checks both the state of its widgets and
 * the pixels it draws. Each test logs in, enters the game-start state as a search, and then calls
 * the handler for one outcome of the start, with an active game set first where the outcome needs
 * one. Pixel checks read a frame after a step and compare boxes around a widget, either for
 * equality or by summed brightness. Positions are taken in window coordinates, and ages are
 * counted back from the fixture's server time.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "GameDataManager.h"
#include "GameStartingScene.h"
#include "LocalizationManager.h"
#include "MainScreenFixture.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/ui/CustomButton.h"
#include "support/GoldenImage.h"

namespace gametest {
namespace {

// In seconds, the unit of the games' creation times.
constexpr int32_t kDay = 86400;

// The window's pixels in a box around a point, as one value per pixel.
std::vector<uint32_t> Box(const cctest::RgbaImage& frame, cocos2d::Vec2 centre, int halfWidth, int halfHeight) {
    std::vector<uint32_t> values;
    // Both ends are included, so a half size of 8 gives 17 by 17, or 289 values. Points outside
    // the window are left out, which makes the result shorter near an edge.
    for (int y = static_cast<int>(centre.y) - halfHeight; y <= static_cast<int>(centre.y) + halfHeight; ++y) {
        for (int x = static_cast<int>(centre.x) - halfWidth; x <= static_cast<int>(centre.x) + halfWidth; ++x) {
            if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) continue;
            // The window counts y from the bottom and the image counts rows from the top: in a
            // frame 320 high, y 0 is read from row 319.
            const uint8_t* p = frame.at(x, frame.height - 1 - y);
            // Red, green and blue go into one number and alpha is dropped, so boxes can be
            // compared as plain vectors.
            values.push_back(static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2]);
        }
    }
    return values;
}

// The summed brightness of the box.
long Brightness(const cctest::RgbaImage& frame, cocos2d::Vec2 centre, int half) {
    long sum = 0;
    // Adds the three channels of each pixel: 0x0A141E counts as 10 + 20 + 30 = 60. The sum depends
    // on the box size, so compare only boxes of the same half size.
    for (uint32_t value : Box(frame, centre, half, half)) sum += (value >> 16) + ((value >> 8) & 255) + (value & 255);
    return sum;
}

class GameStartingSceneTest : public MainScreenFixture {
protected:
    // The game-start state, entered as a new-game search (no active game): the screen searches.
    GameStartingScene* Enter() {
        Board()->setState(GameboardModel::STATE_GAME_START, false, true);
        EXPECT_TRUE(Settled());
        return StartScreen();
    }
    // Makes a game and sets it as the active one, which the handlers called next work on. A second
    // call puts its new game in the place of the first as the active game.
    GameData* ActiveGame(bool localsTurn, int32_t created) {
        GameData* game = MakeGame(77, localsTurn, 0, created, 2);
        GameDataManager::GetInstance()->SetActiveGameID(game->GetGameKey());
        return game;
    }
    // Steps once before reading, so the picture includes changes made since the last frame.
    cctest::RgbaImage Frame() {
        stepFrame();
        return readFrame();
    }
    static cocos2d::Vec2 Where(cocos2d::Node* node) { return CentreOf(node); }
    static int32_t Now() { return static_cast<int32_t>(kServerNow); }
};

TEST_F(GameStartingSceneTest, TheEllipsisCyclesThroughFourStatesOneASecond) {
    LogIn();
    GameStartingScene* screen = Enter();
    ASSERT_NE(screen, nullptr);
    // The title with an empty ellipsis is the text of the first state; the other states add their
    // dots to it.
    const std::string base = LocalizationManager::GetInstance()->FormatString(
        LocalizationManager::GetInstance()->GetLanguageString("start_game_screen.search"), "ellipsis", "");
    const cocos2d::Vec2 title = screen->getTitle()->convertToWorldSpace(cocos2d::Vec2::ZERO);
    // A strip across the middle of the title: 240 is the centre of the 480 wide window, and 200 to
    // each side covers x 40 to 440. Being 13 pixels high, it catches the dots wherever the centred
    // text moves.
    const cocos2d::Vec2 band(240, title.y + screen->getTitle()->getContentSize().height / 2);
    std::vector<std::string> texts;
    std::vector<std::vector<uint32_t>> pictures;
    // Five samples for four states, so the last one shows the return to the start. The text and
    // the picture are taken before the clock moves on.
    for (int second = 0; second <= 4; ++second) {
        texts.push_back(screen->getTitle()->getString());
        pictures.push_back(Box(Frame(), band, 200, 6));
        Tick(GameStartingScene::kEllipsisSeconds);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{base, base + " .", base + " . .", base + " . . .", base}));
    // A set drops equal pictures, so a size of 4 means that the four states all look different on
    // screen.
    EXPECT_EQ(std::set<std::vector<uint32_t>>(pictures.begin(), pictures.begin() + 4).size(), 4u);
    EXPECT_EQ(pictures[4], pictures[0]);
}

TEST_F(GameStartingSceneTest, PlayDimsTheButtonAndHidesClose) {
    LogIn();
    GameStartingScene* screen = Enter();
    ActiveGame(true, Now() - kDay);
    screen->OnGameStartLoopYourTurn(nullptr);
    // Both places are noted before the tap, since the tap hides the close button and the later
    // frame is read at the same spots.
    const cocos2d::Vec2 play = Where(screen->getPlayButton());
    const cocos2d::Vec2 close = Where(screen->getCloseButton());
    const cctest::RgbaImage before = Frame();
    ASSERT_TRUE(Shown(screen->getPlayButton()));
    ASSERT_TRUE(Shown(screen->getCloseButton()));
    Tap(play.x, play.y);
    // The reads the play button starts have no game to return to.
    GameDataManager::GetInstance()->SetActiveGameID("");
    const cctest::RgbaImage after = Frame();
    // At least a quarter of the light must go: a box that summed to 120000 before has to be below
    // 90000 after.
    EXPECT_LT(Brightness(after, play, 8), Brightness(before, play, 8) * 3 / 4) << "the play button is dimmed";
    EXPECT_NE(Box(after, close, 6, 6), Box(before, close, 6, 6)) << "the close button is gone";
    EXPECT_FALSE(screen->getCloseButton()->isVisible());
    EXPECT_FALSE(screen->getPlayButton()->isEnabled());
}

TEST_F(GameStartingSceneTest, PlayingOneselfShowsTheLocalPictureTwice) {
    LogIn();
    GameStartingScene* screen = Enter();
    screen->OnGameStartCantPlaySelf(nullptr);
    // Compares the sprite frame pointers, so both pictures have to share one and the same frame,
    // not just look alike.
    EXPECT_EQ(screen->getOpponentPicture()->getSpriteFrame(), screen->getLocalPicture()->getSpriteFrame());
    EXPECT_EQ(screen->getOpponentName()->getString(),
              LocalizationManager::GetInstance()->GetLanguageString("start_game_screen.you"));
    const cctest::RgbaImage frame = Frame();
    // The same picture twice (positions differ by a fraction of a pixel, so compare the drawn amount).
    const long local = Brightness(frame, Where(screen->getLocalPicture()), 20);
    // Allows a difference of one percent: for a sum of 500000 that is 5000.
    EXPECT_NEAR(Brightness(frame, Where(screen->getOpponentPicture()), 20), local, local / 100);
}

TEST_F(GameStartingSceneTest, NudgeIsDisabledUnderADay) {
    LogIn();
    GameStartingScene* screen = Enter();
    // The game is 86340 seconds old, one minute short of a day, and it is the opponent's turn.
    ActiveGame(false, Now() - kDay + 60);
    screen->OnGameStartGameExists(nullptr);
    ASSERT_TRUE(Shown(screen->getNudgeButton()));
    EXPECT_FALSE(screen->getNudgeButton()->isEnabled());
    const cctest::RgbaImage young = Frame();

    // Exactly one day old, which is already enough to nudge: the limit itself belongs to the
    // enabled side.
    ActiveGame(false, Now() - kDay);
    screen->OnGameStartGameExists(nullptr);
    ASSERT_TRUE(Shown(screen->getNudgeButton()));
    EXPECT_TRUE(screen->getNudgeButton()->isEnabled());
    const cctest::RgbaImage old = Frame();
    const cocos2d::Vec2 nudge = Where(screen->getNudgeButton());
    // Both frames are measured at the same spot, so the difference in brightness comes from the
    // button's tint.
    EXPECT_LT(Brightness(young, nudge, 8), Brightness(old, nudge, 8)) << "the disabled nudge is tinted";
}

// A pointer to the handler lets one test body run for each of the error outcomes.
struct ErrorCase {
    const char* name;
    void (GameStartingScene::*handler)(cocos2d::Ref*);
};

class GameStartErrors : public GameStartingSceneTest, public ::testing::WithParamInterface<ErrorCase> {};

// No active game is set before the handler runs. OnGameStartGameExists is therefore expected to
// act like the errors here, while with a game it shows the nudge button.
TEST_P(GameStartErrors, ShowOnlyTheBackButton) {
    LogIn();
    GameStartingScene* screen = Enter();
    (screen->*GetParam().handler)(nullptr);
    EXPECT_TRUE(Shown(screen->getBackButton()));
    EXPECT_FALSE(Shown(screen->getPlayButton()));
    EXPECT_FALSE(Shown(screen->getNudgeButton()));
    EXPECT_FALSE(Shown(screen->getCloseButton()));
    // 240 is half of the window's width of 480.
    EXPECT_FLOAT_EQ(Where(screen->getBackButton()).x, 240) << "alone, back sits in the middle";
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, GameStartErrors,
    ::testing::Values(ErrorCase{"CantPlaySelf", &GameStartingScene::OnGameStartCantPlaySelf},
                      ErrorCase{"TooManyGames", &GameStartingScene::OnGameStartCantTooManyGames},
                      ErrorCase{"BlockedUser", &GameStartingScene::OnGameStartCantBlockedUser},
                      ErrorCase{"UserNotFound", &GameStartingScene::OnGameStartUserNotFound},
                      ErrorCase{"UserUnavailable", &GameStartingScene::OnGameStartUserUnavailable},
                      ErrorCase{"GameExistsWithoutGame", &GameStartingScene::OnGameStartGameExists}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
