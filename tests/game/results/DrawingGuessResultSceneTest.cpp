#include "DrawingGuessResultScene.h"
#include "game/StartedRandomGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "2d/Label.h"
#include "2d/TransitionScene.h"
#include "InputDialogManager.h"
#include "Spinner.h"
#include "StartNextTurnScene.h"
#include "results/ResultFixture.h"

using namespace cocos2d;

namespace {

constexpr int kSuccess = DrawingGuessResultScene::kSuccessCode;
constexpr int kFailure = DrawingGuessResultScene::kFailureCode;

class ResultSceneTest : public resultstest::ResultFixture {
protected:
    DrawingGuessResultScene* start(int code) {
        scene = DrawingGuessResultScene::createScene(code);
        EXPECT_NE(scene, nullptr);
        scene->play(code);
        push(scene);
        return scene;
    }
    bool visible(const char* name) const {
        Node* node = scene->getChildByName(name);
        return node != nullptr && node->isVisible();
    }
    // The visible coins, in the order they were laid out.
    int visibleCoins() const {
        int n = 0;
        for (Node* c : scene->getChildren()) n += c->getName() == "coin" && c->isVisible() ? 1 : 0;
        return n;
    }
    bool handedOver() const { return director()->getRunningScene() != scene; }

    DrawingGuessResultScene* scene = nullptr;
};

struct BackgroundCase {
    const char* name;
    int code;
    Color3B colour;
};

class ResultBackground : public ResultSceneTest, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(ResultBackground, FillsTheScreenWithTheResultColour) {
    drawFramesSeen();
    start(GetParam().code);
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    const Color3B c = GetParam().colour;
    for (auto [x, y] : {std::pair{2, 2}, std::pair{477, 2}, std::pair{2, 317}, std::pair{477, 317}}) {
        EXPECT_TRUE(isColor(frame, x, y, c.r, c.g, c.b)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, ResultBackground,
                         ::testing::Values(BackgroundCase{"Success", kSuccess, {253, 164, 63}},
                                           BackgroundCase{"Failure", kFailure, {171, 171, 171}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PencilCase {
    const char* name;
    bool inGame;
    double localShown;
    double opponentShown;  // negative: never
    double pencilGone;
};

class PencilPath : public ResultSceneTest, public ::testing::WithParamInterface<PencilCase> {};

// The pencil frames the local picture at 2.902 s, the opponent's at 3.502 s, and leaves at 4.002 s;
// with one picture (the timed mode without its timer) it leaves at 3.402 s.
TEST_P(PencilPath, FramesThePicturesAndLeavesOnTime) {
    const PencilCase& c = GetParam();
    if (c.inGame) makeGame();
    start(kFailure);
    runTo(c.localShown - 0.01);
    EXPECT_FALSE(visible("localPicture"));
    runTo(c.localShown + 0.01);
    EXPECT_TRUE(visible("localPicture"));
    if (c.opponentShown > 0) {
        runTo(c.opponentShown - 0.01);
        EXPECT_FALSE(visible("opponentPicture"));
        runTo(c.opponentShown + 0.01);
        EXPECT_TRUE(visible("opponentPicture"));
    }
    runTo(c.pencilGone - 0.01);
    EXPECT_TRUE(visible("pencil"));
    runTo(c.pencilGone + 0.01);
    EXPECT_FALSE(visible("pencil"));
    EXPECT_EQ(scene->getChildByName("opponentPicture") != nullptr, c.opponentShown > 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, PencilPath,
                         ::testing::Values(PencilCase{"Game", true, 2.902, 3.502, 4.002},
                                           PencilCase{"TimedWithoutTimer", false, 2.902, -1, 3.402}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scribble's 27 segments are all on the card by 2.5 s, the last one drawn in the tick at 2.5 s.
TEST_F(ResultSceneTest, ScribblesTwentySevenSegmentsByTwoAndAHalfSeconds) {
    drawFramesSeen();
    makeGame();
    start(kFailure);
    const float w = 0.8f * 480, h = 0.8f * w;
    const float left = 240 - w / 2, right = 240 + w / 2, top = 160 + h / 2, bottom = 160 - h / 2;
    auto a = [&](int i) { return Vec2(left + i * w / 7, top); };
    auto b = [&](int i) { return Vec2(left + i * w / 7, bottom); };
    auto c = [&](int j) { return Vec2(left, top - j * h / 9); };
    auto d = [&](int j) { return Vec2(right, top - j * h / 9); };
    std::vector<std::pair<Vec2, Vec2>> segments;
    for (int i = 1; i <= 6; ++i) {
        segments.emplace_back(c(i), a(i));
        segments.emplace_back(a(i), c(i + 1));
    }
    segments.insert(segments.end(), {{c(7), d(0)}, {d(0), c(8)}, {c(8), d(1)}, {d(1), b(0)}});
    for (int i = 0; i <= 5; ++i) {
        segments.emplace_back(b(i), d(i + 2));
        if (i < 5) segments.emplace_back(d(i + 2), b(i + 1));
    }
    ASSERT_EQ(segments.size(), 27u);
    auto middle = [](const std::pair<Vec2, Vec2>& s) { return (s.first + s.second) / 2; };

    runTo(2.45);
    const Vec2 last = middle(segments.back());
    EXPECT_TRUE(near(readFrame(), static_cast<int>(last.x), static_cast<int>(last.y), 171, 171, 171))
        << "the last segment waits for the tick at 2.5 s";
    runTo(2.52);
    const cctest::RgbaImage frame = readFrame();
    for (const auto& s : segments) {
        const Vec2 m = middle(s);
        const uint8_t* px = pixel(frame, static_cast<int>(m.x), static_cast<int>(m.y));
        EXPECT_TRUE(near(frame, static_cast<int>(m.x), static_cast<int>(m.y), 75, 75, 75))
            << m.x << "," << m.y << " is " << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
    }
}

// The loading overlay hidden over the result scene stops its pencil and stays: the scene keeps it until
// the next scene takes it.
TEST_F(ResultSceneTest, AHiddenLoadingOverlayStaysOnTheSceneWithItsPencilStopped) {
    makeGame();
    start(kFailure);
    Spinner* spinner = Spinner::GetInstance();
    spinner->ShowSpinner("Loading", false);
    ASSERT_EQ(spinner->getParent(), scene);
    spinner->HideSpinner();
    EXPECT_EQ(scene->getChildByTag(Spinner::kTag), spinner);
    EXPECT_EQ(spinner->getPencilSprite()->getActionByTag(Spinner::kPencilLapTag), nullptr);
    Spinner::DestroyInstance();
}

TEST_F(ResultSceneTest, AFailureRevealsTheWordHalfASecondAfterThePencilLeaves) {
    makeGame();
    board()->setWord("apple");
    start(kFailure);
    runTo(4.49);
    EXPECT_EQ(scene->getChildByName("word"), nullptr);
    runTo(4.52);
    auto* word = dynamic_cast<Label*>(scene->getChildByName("word"));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->getString(), "apple");
    EXPECT_EQ(visibleCoins(), 0);
}

struct CoinCase {
    const char* name;
    int wordValue;
    int coins;
};

class SuccessCoins : public ResultSceneTest, public ::testing::WithParamInterface<CoinCase> {};

// From 4.502 s one coin bounces in every 0.3 s; a word worth nothing still shows ten.
TEST_P(SuccessCoins, BounceInOneEveryThreeTenthsFromFourPointFive) {
    makeGame();
    board()->setWordValue(GetParam().wordValue);
    start(kSuccess);
    const int n = GetParam().coins;
    EXPECT_EQ(countNamed(scene, "coin"), n);
    runTo(4.49);
    EXPECT_EQ(visibleCoins(), 0);
    for (int i = 0; i < n; ++i) {
        runTo(4.502 + 0.3 * i + 0.01);
        EXPECT_EQ(visibleCoins(), i + 1) << "at coin " << i;
        runTo(4.502 + 0.3 * (i + 1) - 0.01);
        EXPECT_EQ(visibleCoins(), i + 1) << "before coin " << i + 1;
    }
    EXPECT_EQ(scene->getChildByName("word"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Values, SuccessCoins,
                         ::testing::Values(CoinCase{"WorthNothing", 0, 10}, CoinCase{"WorthThree", 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten coins in mode 1 with the opponent's drawing comment: the next-turn scene starts sliding in at
// 4.502 + 3.0 + 0.2 + 3.0 + 0.1 + 3.0 + 0.5 s.
TEST_F(ResultSceneTest, ModeOneWithAnOpponentCommentSlidesInAtFourteenPointThree) {
    GameData* g = makeGame(1);
    g->GetUser(2).LastDrawComment = "nice one";
    start(kSuccess);
    runTo(14.29);
    EXPECT_FALSE(handedOver());
    runTo(14.33);
    EXPECT_TRUE(handedOver());
    EXPECT_NE(dynamic_cast<TransitionScene*>(director()->getRunningScene()), nullptr);
}

// Without a comment the message box slides in 0.1 s after the coins, and the next-turn scene 3.5 s
// after that.
TEST_F(ResultSceneTest, ModeOneWithoutACommentShowsTheBoxThenSlidesIn) {
    makeGame(1);
    start(kSuccess);
    const double coinsDone = 4.502 + 3.0;
    runTo(coinsDone + 0.09);
    EXPECT_EQ(scene->getChildByName("messageBox"), nullptr);
    runTo(coinsDone + 0.11);
    EXPECT_NE(scene->getChildByName("messageBox"), nullptr);
    runTo(coinsDone + 0.1 + 3.5 - 0.01);
    EXPECT_FALSE(handedOver());
    runTo(coinsDone + 0.1 + 3.5 + 0.03);
    EXPECT_TRUE(handedOver());
}

// A tap on the message box drops the rest of the sequence and opens the input dialog; a cancel brings
// the next-turn scene 1 s later.
TEST_F(ResultSceneTest, TappingTheMessageBoxWaitsForTheDialog) {
    makeGame(1);
    start(kSuccess);
    const double boxIn = 4.502 + 3.0 + 0.1 + 0.5;
    runTo(boxIn + 0.05);
    Node* box = scene->getChildByName("messageBox");
    ASSERT_NE(box, nullptr);
    const Vec2 at = box->getParent()->convertToWorldSpace(box->getPosition());
    tap(at.x, at.y);
    EXPECT_TRUE(sounds.size() >= 2 && sounds[sounds.size() - 2] == SoundTrackButtonPressed &&
                sounds.back() == SoundTrackButtonReleased);
    runTo(boxIn + 5);
    EXPECT_FALSE(handedOver()) << "the slide-in waits for the dialog";
    InputDialogManager::GetInstance()->onCancelButtonCallback();
    const double cancelled = elapsed;
    runTo(cancelled + 0.99);
    EXPECT_FALSE(handedOver());
    runTo(cancelled + 1.03);
    EXPECT_TRUE(handedOver());
}

// A comment typed in a random game shows in the local bubble and goes through the random-game saver;
// the next-turn scene follows 1.6 s after the answer.
TEST_F(ResultSceneTest, ACommentInARandomGameGoesThroughItsSaver) {
    VGameData* random = gametest::StartRandomGame(kOpponentId, kLocalId);
    ASSERT_NE(random, nullptr);
    start(kSuccess);
    runTo(8.2);
    InputDialogManager::GetInstance()->onOKButtonCallback("well drawn");
    const double answered = elapsed;
    runTo(answered + 0.12);
    EXPECT_EQ(random->GetLocalUser()->LastGuessComment, "well drawn");
    Node* bubble = scene->getChildByName("bubble1");
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(GameDataManager::GetInstance()->GetActiveGameData(), nullptr);
    runTo(answered + 1.58);
    EXPECT_FALSE(handedOver());
    runTo(answered + 1.63);
    EXPECT_TRUE(handedOver());
}

// With the skip-on-tap experiment every touch asks to skip, but only the first starts the slide-in: the
// next-turn scene stands 1 s after the first touch, not 1 s after the last.
TEST_F(ResultSceneTest, SkipTouchesSlideInOnce) {
    setSkipExperiment(1);
    makeGame(1);
    start(kSuccess);
    runTo(1.0);
    tap(240, 160);
    runTo(1.3);
    tap(240, 160);
    runTo(2.05);
    EXPECT_NE(dynamic_cast<StartNextTurnScene*>(director()->getRunningScene()), nullptr);
    EXPECT_EQ(done->count, 0) << "the next-turn scene hands over, not the skip";
}

// In the timed mode the scene ends on its continue button: two taps hand over once.
TEST_F(ResultSceneTest, TimedContinueTappedTwiceHandsOverOnce) {
    Scene* base = director()->getRunningScene();
    start(kSuccess);
    runTo(0.5);
    Node* button = scene->getChildByName("continue");
    ASSERT_NE(button, nullptr);
    const Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
    tap(at.x, at.y);
    tap(at.x, at.y);
    runTo(0.6);
    EXPECT_EQ(done->count, 1);
    EXPECT_EQ(director()->getRunningScene(), base);
}

// In the timed mode a skip touch hands over at once, and a second touch does not pop again.
TEST_F(ResultSceneTest, TimedSkipHandsOverOnce) {
    setSkipExperiment(1);
    Scene* base = director()->getRunningScene();
    start(kFailure);
    runTo(0.5);
    tap(240, 160);
    tap(240, 160);
    runTo(0.6);
    EXPECT_EQ(done->count, 1);
    EXPECT_EQ(director()->getRunningScene(), base);
}

}  // namespace
