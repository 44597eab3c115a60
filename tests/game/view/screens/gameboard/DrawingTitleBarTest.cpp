/*
 * Checks what the drawing board's title bar shows: its two text lines, the count, the player's
 * picture and the timer. The text and picture tests first set the shared state the bar reads,
 * either a game record through `activeGame` or the challenge links and event data through
 * `timedMode`, and only then build the bar with `showBar`. The labels are read straight after
 * that, while the pictures are judged by the pixels drawn. The timer tests need no game and drive
 * the bar's own timer calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "2d/Label.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "InfoViewFixture.h"
#include "KDEventsManager.h"
#include "game/model/GameData.h"
#include "game/view/screens/gameboard/DrawingTitleBar.h"

using cocos2d::Vec2;
using infoviewtest::Colour;

namespace {

constexpr uint64_t kOpponentId = 42;
// Pictures are cached and awaited under this id, not under 42; the tests map one to the other.
constexpr uint64_t kOpponentSocialId = 4200;
// Red and green are swapped between the two pictures, so a pixel count can tell them apart.
constexpr Colour kOwnPicture{20, 200, 40};
constexpr Colour kOtherPicture{200, 20, 40};

// The first four are set up by `activeGame`: Drawing is the record with no pending player,
// Guessing and Replay mark player 2 as pending, and NoOpponent leaves slot 2 with id 0. The timed
// ones go through `timedMode`, weekly as 1 and event as 2.
enum class Turn { Drawing, Guessing, Replay, NoOpponent, TimedWeekly, TimedEvent };

struct TextCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits or underscores.
    const char* name;
    Turn turn;
    const char* word;
    const char* first;
    const char* second;
    const char* count;
};

class DrawingTitleBarTest : public infoviewtest::InfoViewFixture {
protected:
    void SetUp() override {
        InfoViewFixture::SetUp();
        opponent = std::make_unique<UserData>();
        opponent->SetUserName("Bob");
        this->gameboard->setOtherUser(opponent.get());
    }
    void TearDown() override {
        GameDataManager::GetInstance()->SetActiveGameID("");
        GameDataManager::GetInstance()->Clear();
        // The board holds a raw pointer to a user this fixture owns, so it is taken away before
        // the fixture is destroyed.
        this->gameboard->setOtherUser(nullptr);
        KDEventsManager::Reset();
        InfoViewFixture::TearDown();
    }

    // A game of the local player (slot 1) against player 42 in slot 2, on the given turn, reached as
    // the active game.
    void activeGame(Turn turn) {
        game = new GameData();
        game->SetGameKey(std::to_string(GameSettings::GetMobileUserID()) + ":game_title");
        game->GetUser(1).UserID = GameSettings::GetMobileUserID();
        game->GetUser(2).UserID = turn == Turn::NoOpponent ? 0 : kOpponentId;
        game->SetCurrentPlayer(1);
        // The expected count of 7 rests on these six calls.
        for (int i = 0; i < 6; ++i) game->OnStreakContinued();
        if (turn == Turn::Guessing) game->SetPendingDrawingPlayer(2);
        if (turn == Turn::Replay) game->SetPendingGuessTrackPlayer(2);
        // The record joins the list before its key is made the active one, so the key names a game
        // already there.
        GameDataManager::GetInstance()->AddNewGameToList(game);
        GameDataManager::GetInstance()->SetActiveGameID(game->GetGameKey());
    }

    void timedMode(int mode) {
        // The mode is captured by value because the link is called after this function has
        // returned.
        DrawingTitleBar::GetLinks().challengeMode = [mode] { return mode; };
        DrawingTitleBar::GetLinks().drawingInfo = [] {
            DrawingTitleBar::TimedDrawing drawing;
            drawing.artistName = "Dora";
            drawing.artistId = 77;
            drawing.number = 4;
            return drawing;
        };
        KDEventsManager::Reset();
        KDEventsManager::_KDEventsRunningEvent.name = "Fair";
        // The event has a name for the selected locale, so "Spring Fair" is expected rather than
        // "Fair".
        KDEventsManager::_KDEventsRunningEvent.namesByLocale[GameSettings::GetSelectedLocale()] =
            "Spring Fair";
        KDEventsManager::_KDEventsRunningEvent.namesByLocale["xx_yy"] = "Other Fair";
        KDEventsManager::_KDEventsRunningChallenge.name = "Draw a tree";
        // The challenge is named only for a foreign locale, so the bar has to fall back to the
        // plain "Draw a tree".
        KDEventsManager::_KDEventsRunningChallenge.namesByLocale["xx_yy"] = "Other tree";
        // Counted from zero: index 2 is shown as "3".
        KDEventsManager::_KDEventsRunningChallengeDrawingIndex = 2;
    }

    // At the top of the window, as the board's overlay puts it.
    DrawingTitleBar* showBar() {
        DrawingTitleBar* bar = DrawingTitleBar::create();
        bar->setPosition(this->origin() + Vec2(0, this->visible().height - bar->getContentSize().height));
        this->scene()->addChild(bar);
        return bar;
    }

    // Whether the bar's picture shows the colour over most of a disc.
    bool pictureShows(DrawingTitleBar* bar, Colour colour) {
        const cocos2d::Rect box = worldBox(bar->getAvatar());
        // The box is in points, so both view scales turn its area into pixels: 40 x 40 points at
        // scale 2 make 6400 pixels, of which more than 1600 must match. A full disc covers about
        // 79% of its square box, so round pictures pass with room to spare.
        const float pixels = box.size.width * box.size.height * this->glView()->getScaleX() * this->glView()->getScaleY();
        return this->pixelsNear(box, this->rgb(colour), 3) > pixels / 4;
    }
    // The generic picture's height, which every picture of the bar takes, but no more than the bar's.
    static float genericHeight() {
        // Needs the sheet holding this frame to be loaded, as the lookup gives null otherwise.
        return std::min(
            cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName("generic_profile.png")->getOriginalSize().height,
            DisplaySettings::GameScreenTitleBarHeight);
    }

    std::unique_ptr<UserData> opponent;
    // Owned by the game records.
    GameData* game = nullptr;
};

class DrawingTitleBarTextTest : public DrawingTitleBarTest, public ::testing::WithParamInterface<TextCase> {};

// The accented case checks that upper-casing works on whole characters and not on bytes: é (C3 A9)
// must become É (C3 89).
TEST_P(DrawingTitleBarTextTest, ShowsTheLinesAndCountOfTheTurn) {
    const TextCase& c = GetParam();
    addUser(kOpponentId, "Carol");
    gameboard->setWord(c.word);
    gameboard->setPlaybackWord(c.word);
    if (c.turn == Turn::TimedWeekly) {
        timedMode(1);
    } else if (c.turn == Turn::TimedEvent) {
        timedMode(2);
    } else {
        activeGame(c.turn);
    }
    DrawingTitleBar* bar = showBar();
    EXPECT_EQ(bar->getFirstLine()->getString(), c.first);
    EXPECT_EQ(bar->getSecondLine()->getString(), c.second);
    EXPECT_EQ(bar->getCountLabel()->getString(), c.count);
}

// The replay names the record's other player (Carol), the other turns the board's opponent (Bob).
INSTANTIATE_TEST_SUITE_P(
    Turns, DrawingTitleBarTextTest,
    ::testing::Values(
        TextCase{"Drawing", Turn::Drawing, "flower", "Draw FLOWER", "for Bob", "7"},
        TextCase{"DrawingUtf8", Turn::Drawing, "\xC3\xA9t\xC3\xA9", "Draw \xC3\x89T\xC3\x89", "for Bob", "7"},
        TextCase{"Guessing", Turn::Guessing, "flower", "Your turn", "Guess Bob's drawing", "7"},
        TextCase{"Replay", Turn::Replay, "flower", "See how Carol", "guessed FLOWER", "7"},
        TextCase{"NoOpponent", Turn::NoOpponent, "flower", "", "", ""},
        TextCase{"TimedWeekly", Turn::TimedWeekly, "flower", "Your turn", "Guess Dora's drawing", "4"},
        TextCase{"TimedEvent", Turn::TimedEvent, "flower", "Spring Fair", "Draw a tree", "3"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(DrawingTitleBarTest, AnotherPlayersPictureLeavesTheGenericOneAndItsOwnReplacesIt) {
    drawFramesSeen();
    addUser(kOpponentId, "Carol");
    // Mapped before the bar is built, since the bar is expected to await 4200 as soon as it is
    // shown.
    UserManager::GetInstance()->MapIDToFacebookID(kOpponentId, kOpponentSocialId);
    activeGame(Turn::Drawing);
    DrawingTitleBar* bar = showBar();
    ASSERT_TRUE(pictureShows(bar, infoviewtest::kGeneric));
    EXPECT_EQ(bar->getAwaitedPictureId(), kOpponentSocialId);

    // A picture under an unrelated id must leave the generic one in place.
    cachePicture(9999, kOtherPicture);
    pictureArrived(9999);
    EXPECT_TRUE(pictureShows(bar, infoviewtest::kGeneric));

    // The cache announces only the last picture of a batch: the bar's own may come under another id.
    cachePicture(kOpponentSocialId, kOwnPicture);
    pictureArrived(9999);
    EXPECT_TRUE(pictureShows(bar, kOwnPicture));
    EXPECT_FLOAT_EQ(bar->getAvatar()->getBoundingBox().size.height, genericHeight());
}

TEST_F(DrawingTitleBarTest, ACachedPictureShowsAtOnceAtTheGenericPicturesHeight) {
    drawFramesSeen();
    addUser(kOpponentId, "Carol");
    UserManager::GetInstance()->MapIDToFacebookID(kOpponentId, kOpponentSocialId);
    cachePicture(kOpponentSocialId, kOwnPicture, 60);
    activeGame(Turn::Drawing);
    DrawingTitleBar* bar = showBar();
    EXPECT_TRUE(pictureShows(bar, kOwnPicture));
    EXPECT_FLOAT_EQ(bar->getAvatar()->getBoundingBox().size.height, genericHeight());
    // Zero means that no picture is awaited, as the cached one is already shown.
    EXPECT_EQ(bar->getAwaitedPictureId(), 0u);
}

TEST_F(DrawingTitleBarTest, AnEventWithoutACachedBadgeShowsTheGenericPictureAndWaitsForNone) {
    drawFramesSeen();
    timedMode(2);
    DrawingTitleBar* bar = showBar();
    EXPECT_TRUE(pictureShows(bar, infoviewtest::kGeneric));
    // Unlike an opponent's missing picture, a missing badge leaves no id to wait for.
    EXPECT_EQ(bar->getAwaitedPictureId(), 0u);
}

struct ClockCase {
    const char* name;
    int seconds;
    const char* shown;
};

class DrawingTitleBarClockTest : public DrawingTitleBarTest,
                                 public ::testing::WithParamInterface<ClockCase> {};

// 3725 seconds are 1 hour, 2 minutes and 5 seconds; the hour is dropped, so it reads "02:05" just
// as 125 does.
TEST_P(DrawingTitleBarClockTest, ShowsMinutesAndSecondsWithoutHours) {
    DrawingTitleBar* bar = showBar();
    bar->SetTimerTime(GetParam().seconds);
    bar->ShowTimer(true);
    EXPECT_EQ(bar->getTimerLabel()->getString(), GetParam().shown);
    EXPECT_TRUE(bar->getTimerNode()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Times, DrawingTitleBarClockTest,
                         ::testing::Values(ClockCase{"TwoMinutesFive", 125, "02:05"},
                                           ClockCase{"OneHourTwoMinutesFive", 3725, "02:05"},
                                           ClockCase{"Zero", 0, "00:00"}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DrawingTitleBarTest, TheTimerIsHiddenUntilShownAndAResetRedrawsNothing) {
    DrawingTitleBar* bar = showBar();
    EXPECT_FALSE(bar->getTimerNode()->isVisible());
    bar->SetTimerTime(125);
    bar->ShowTimer(true);
    // The reset sets the time to zero but leaves the label's old text, so the two differ until the
    // label is next written.
    bar->ResetTimer();
    EXPECT_EQ(bar->getTimerLabel()->getString(), "02:05");
    EXPECT_EQ(bar->GetTimerTime(), 0);
}

TEST_F(DrawingTitleBarTest, StartedTwiceTheTimerTicksOnceASecondUntilStopped) {
    DrawingTitleBar* bar = showBar();
    bar->ShowTimer(true);
    bar->StartTimer();
    bar->StartTimer();
    frames(1, 0.25f);  // the frame the tick was scheduled in does not count
    // Twelve frames of 0.25 s make 3 seconds, so 3 ticks; a second start that added its own tick
    // would give 6.
    frames(12, 0.25f);
    EXPECT_EQ(bar->GetTimerTime(), 3);
    EXPECT_EQ(bar->getTimerLabel()->getString(), "00:03");
    bar->StopTimer();
    bar->StopTimer();
    // Two more seconds pass with no tick, and the repeated stop does no harm.
    frames(8, 0.25f);
    EXPECT_EQ(bar->GetTimerTime(), 3);
    EXPECT_FALSE(bar->isTimerRunning());
}

}  // namespace
