/*
 * Plays the scene that follows a guess on the fixture's stepped clock and checks its rolling
 * numbers, its title fade and its hand-over to the next turn. Each test sets up its game or link
 * first, because start() builds the scene and pushes it at once. From then on runTo() takes
 * absolute times since that push, not durations. A hand-over shows in two places: the fixture's
 * count of DoneAnimation posts, and the running scene being the one underneath again.
 */
#include "StartNextTurnScene.h"

#include <gtest/gtest.h>

#include "2d/Label.h"
#include "DrawingGuessResultScene.h"
#include "results/ResultFixture.h"

using namespace cocos2d;

namespace {

class NextTurnTest : public resultstest::ResultFixture {
protected:
    // The running scene is noted before the push, since afterwards the director reports the pushed
    // one; the hand-over tests compare against it.
    StartNextTurnScene* start(int code) {
        scene = StartNextTurnScene::create(code);
        EXPECT_NE(scene, nullptr);
        base = director()->getRunningScene();
        push(scene);
        return scene;
    }
    // Looks at direct children only, and gives null for a missing name or a node that is not a
    // Label.
    Label* label(const char* name) const { return dynamic_cast<Label*>(scene->getChildByName(name)); }
    Node* go() const { return scene->getChildByName("go"); }
    // A node's position is in its parent's space, so the parent does the conversion.
    Vec2 goPoint() const { return go()->getParent()->convertToWorldSpace(go()->getPosition()); }

    StartNextTurnScene* scene = nullptr;
    Scene* base = nullptr;
};

// A correct guess that makes the streak 5: "4" stands still for a second, then rolls down while "5"
// drops into the centre; the title fades in over 0.15 s from 2 s.
TEST_F(NextTurnTest, RollsFourToFiveAndFadesTheTitleIn) {
    GameData* g = makeGame();
    // The streak counts from 1, so four continuations give 5.
    for (int i = 0; i < 4; ++i) g->OnStreakContinued();
    ASSERT_EQ(g->GetCurrentStreak(), 5u);
    start(DrawingGuessResultScene::kSuccessCode);
    Label* oldNumber = label("oldNumber");
    Label* newNumber = label("newNumber");
    ASSERT_NE(oldNumber, nullptr);
    ASSERT_NE(newNumber, nullptr);
    EXPECT_EQ(oldNumber->getString(), "4");
    EXPECT_EQ(newNumber->getString(), "5");
    const Vec2 centre(240, 160);
    // The new number waits one label height above the centre, so h is the length of its drop.
    const float h = oldNumber->getContentSize().height;

    runTo(0.99);
    EXPECT_EQ(oldNumber->getPosition(), centre);
    EXPECT_FLOAT_EQ(newNumber->getPositionY(), centre.y + h);
    runTo(1.5);
    EXPECT_LT(oldNumber->getPositionY(), centre.y);
    EXPECT_GT(oldNumber->getPositionY(), centre.y - h * 0.5f);
    EXPECT_GT(newNumber->getPositionY(), centre.y);
    EXPECT_LT(newNumber->getPositionY(), centre.y + h);
    runTo(1.99);
    EXPECT_EQ(label("resultText")->getOpacity(), 0);
    runTo(2.01);
    EXPECT_NEAR(newNumber->getPositionY(), centre.y, 0.01);
    EXPECT_EQ(oldNumber->getOpacity(), 0);
    // The fade runs from 2 to 2.15 s: 2.08 falls about halfway, 2.16 just past its end.
    runTo(2.08);
    EXPECT_GT(label("resultText")->getOpacity(), 0);
    EXPECT_LT(label("resultText")->getOpacity(), 255);
    runTo(2.16);
    EXPECT_EQ(label("resultText")->getOpacity(), 255);
}

// A failed guess: "1" on grey, and nothing rolls.
TEST_F(NextTurnTest, AFailureShowsOneWithoutARollOnGrey) {
    // The fixture leaves frames undrawn by default; readFrame() below needs real pixels.
    drawFramesSeen();
    makeGame();
    start(DrawingGuessResultScene::kFailureCode);
    Label* oldNumber = label("oldNumber");
    Label* newNumber = label("newNumber");
    EXPECT_EQ(oldNumber->getString(), "1");
    EXPECT_EQ(newNumber->getString(), "1");
    const Vec2 before = oldNumber->getPosition();
    const Vec2 above = newNumber->getPosition();
    // A success has finished rolling by about 2 s, so a late roll would show here.
    runTo(2.5);
    EXPECT_EQ(oldNumber->getPosition(), before);
    EXPECT_EQ(newNumber->getPosition(), above);
    EXPECT_TRUE(isColor(readFrame(), 2, 2, 171, 171, 171));
}

// No game is made: the old number is the link's 7 and the new one 7 + 1.
TEST_F(NextTurnTest, TheTimedModeRollsTheDrawingNumberOn) {
    ResultSceneLinks::Get().blitzquiz.drawingNumber = [] { return 7; };
    start(DrawingGuessResultScene::kSuccessCode);
    EXPECT_EQ(label("oldNumber")->getString(), "7");
    EXPECT_EQ(label("newNumber")->getString(), "8");
}

// Two GO releases before the pop takes effect: one notification, one pop.
TEST_F(NextTurnTest, TwoGoReleasesHandOverOnce) {
    makeGame();
    start(DrawingGuessResultScene::kSuccessCode);
    runTo(0.5);
    // Taken once, before the first tap can start the hand-over.
    const Vec2 at = goPoint();
    tap(at.x, at.y);
    tap(at.x, at.y);
    runTo(0.6);
    EXPECT_EQ(done->count, 1);
    EXPECT_EQ(director()->getRunningScene(), base);
}

// With the skip-on-tap experiment a touch on GO is a touch anywhere too; the hand-over still happens once.
TEST_F(NextTurnTest, GoAndTheSkipTouchHandOverOnce) {
    setSkipExperiment(1);
    makeGame();
    start(DrawingGuessResultScene::kSuccessCode);
    runTo(0.5);
    const Vec2 at = goPoint();
    tap(at.x, at.y);
    tap(20, 300);
    runTo(0.6);
    EXPECT_EQ(done->count, 1);
    EXPECT_EQ(director()->getRunningScene(), base);
}

// The touch ends in a cancel, never a release, so the scene must stay on top and post nothing.
TEST_F(NextTurnTest, AGoPressDraggedOffAndCancelledDoesNotHandOver) {
    makeGame();
    start(DrawingGuessResultScene::kSuccessCode);
    runTo(0.5);
    const Vec2 at = goPoint();
    down(at.x, at.y);
    cancel(at.x, at.y);
    runTo(0.6);
    EXPECT_EQ(done->count, 0);
    EXPECT_EQ(director()->getRunningScene(), scene);
}

}  // namespace
