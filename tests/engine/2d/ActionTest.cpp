/*
 * Drives the engine's actions with hand-picked frame lengths and checks what reaches the action or
 * its node. A Probe writes its start, updates and stop into the fixture's log; other tests read
 * back position, rotation, opacity and the like. Timed tests open with a zero-length frame,
 * because an interval action spends its first tick at elapsed zero and the time of that frame
 * would not count. Two parameterized suites take rotation angles and easing values from tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/TweenFunction.h"
#include "EngineFixture.h"

using namespace cocos2d;
using cocos2d_test::EngineFixture;

namespace {

// An interval action that records how it is driven.
class Probe : public ActionInterval {
public:
    static Probe* create(float duration, const std::string& name, std::vector<std::string>* log) {
        auto* probe = new Probe();
        probe->initWithDuration(duration);
        probe->_name = name;
        probe->_log = log;
        probe->autorelease();
        return probe;
    }

    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _log->push_back("start " + _name);
    }
    // Two decimals are what the expected logs are written in: a progress of 0.7071 is logged as
    // "0.71". Changing the format breaks the string comparisons below.
    void update(float t) override {
        char text[32];
        snprintf(text, sizeof(text), "%s %.2f", _name.c_str(), t);
        _log->push_back(text);
    }
    void stop() override {
        _log->push_back("stop " + _name);
        ActionInterval::stop();
    }
    // A copy shares the name and the log, so its entries cannot be told from those of its
    // original.
    Probe* clone() const override { return create(_duration, _name, _log); }

private:
    std::string _name;
    // Borrowed, not owned: it has to outlive the probe and its clones.
    std::vector<std::string>* _log = nullptr;
};

class ActionTest : public EngineFixture {
protected:
    // The created node is autoreleased, so it is retained here and released in TearDown. Entering
    // it makes it running; the actions of a node that has not entered stay paused.
    void SetUp() override {
        node = Node::create();
        node->retain();
        node->onEnter();
    }
    void TearDown() override {
        node->onExit();
        // Drops actions a test left unfinished. The action manager holds a reference to the node
        // while it has actions, so the release below would otherwise not free it.
        node->cleanup();
        node->release();
        EngineFixture::TearDown();
    }

    Node* node = nullptr;
    std::vector<std::string> log;
};

TEST_F(ActionTest, SequenceCrossingALongFrameRunsEachStepOnceInOrder) {
    node->runAction(
        Sequence::create(Probe::create(0.5f, "a", &log), Probe::create(0.5f, "b", &log), nullptr));
    // The 2 s frame passes the whole 1 s sequence: "a" is completed and stopped before "b" starts,
    // and "b" goes straight to 1.00 without an update at 0. The last frame shows that nothing runs
    // twice.
    frames({0.0f, 2.0f, 1.0f});
    EXPECT_EQ(log, (std::vector<std::string>{"start a", "a 0.00", "a 1.00", "stop a", "start b", "b 1.00",
                                             "stop b"}));
}

TEST_F(ActionTest, SequenceOfCallbacksAndDelaysCallsEachOnceAcrossOneFrame) {
    std::vector<std::string> calls;
    auto call = [&calls](const char* name) {
        return CallFunc::create([&calls, name] { calls.push_back(name); });
    };
    node->runAction(Sequence::create(call("a"), DelayTime::create(1.0f), call("b"), DelayTime::create(1.0f),
                                     call("c"), nullptr));
    frame(0.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    // Five seconds cover both delays, so "b" and "c" are called in one frame, in order; the extra
    // second must add no call.
    frames({5.0f, 1.0f});
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ActionTest, SequenceFromVectorSplitsAtTheDurations) {
    Vector<FiniteTimeAction*> actions;
    actions.pushBack(Probe::create(1.0f, "a", &log));
    actions.pushBack(Probe::create(1.0f, "b", &log));
    actions.pushBack(Probe::create(2.0f, "c", &log));
    auto* sequence = Sequence::create(actions);
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 4.0f);
    node->runAction(sequence);
    // The steps meet at 1 s and 2 s of 4 s. At 1.5 s "b" is half done; at 2.5 s "b" has been
    // completed and "c" is 0.5 s into its 2 s, which is 0.25.
    frames({0.0f, 1.5f, 1.0f});
    EXPECT_EQ(log, (std::vector<std::string>{"start a", "a 0.00", "a 1.00", "stop a", "start b", "b 0.50",
                                             "b 1.00", "stop b", "start c", "c 0.25"}));
    // An empty list gives null instead of an empty sequence, so code that builds lists has to
    // check the result.
    EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);
}

TEST_F(ActionTest, SequenceOfOneActionBehavesLikeIt) {
    auto* sequence = Sequence::create(MoveBy::create(1.0f, Vec2(10, 0)), nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 1.0f);
    node->runAction(sequence);
    frames({0.0f, 0.5f});
    EXPECT_FLOAT_EQ(node->getPositionX(), 5.0f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
}

TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestAction) {
    node->setOpacity(0);
    auto* spawn = Spawn::create(FadeIn::create(1.0f), MoveBy::create(3.0f, Vec2(30, 0)), nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 3.0f);
    node->runAction(spawn);
    // At 1.5 s the one-second fade is over and has to hold 255, while the move is at 1.5 / 3 of
    // 30, which is 15.
    frames({0.0f, 1.5f});
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_FLOAT_EQ(node->getPositionX(), 15.0f);
    frame(1.5f);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
}

TEST_F(ActionTest, RepeatReachesTheEndExactlyTimesEvenWhenTheLastFrameOvershoots) {
    auto* repeat = Repeat::create(Probe::create(1.0f, "p", &log), 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 3.0f);
    node->runAction(repeat);
    // The frame ends half a second past the total of 3 s. The repetitions must neither be skipped
    // nor gain a fourth.
    frames({0.0f, 3.5f});
    EXPECT_EQ(std::count(log.begin(), log.end(), "p 1.00"), 3);
    // An action carries INVALID_TAG until it is given another tag, so this looks for the repeat
    // itself, which must be gone once finished.
    EXPECT_TRUE(node->getActionByTag(Action::INVALID_TAG) == nullptr);
}

TEST_F(ActionTest, RepeatHandsTheChildItsShareOfEachRepetition) {
    node->runAction(Repeat::create(Probe::create(1.0f, "p", &log), 2));
    // 1.25 s is one full repetition plus a quarter of the second, and the child sees that quarter,
    // not the repeat's overall progress of 0.625.
    frames({0.0f, 1.25f});
    EXPECT_EQ(log.back(), "p 0.25");
}

TEST_F(ActionTest, RepeatForeverCarriesTheOvershootIntoTheNextCycle) {
    node->runAction(RepeatForever::create(RotateBy::create(1.0f, 100.0f)));
    // The first cycle ends at 100 degrees with 1.5 s left over. Whole cycles within that rest are
    // dropped, leaving 0.5 s and 50 degrees more: the result is 150, not 250.
    frames({0.0f, 2.5f});
    EXPECT_NEAR(node->getRotation(), 150.0f, 1e-3);
}

// Angles in degrees: where the node stands, the requested angle, and the rotation expected after
// half and after the whole turn. The end may differ from the requested angle by full turns.
struct RotateCase {
    std::string name;
    float from;
    float to;
    float mid;
    float end;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second gtest Test
// base beside the fixture's.
class RotateToTest : public ActionTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(RotateToTest, TurnsTheShorterWay) {
    const RotateCase& c = GetParam();
    node->setRotation(c.from);
    node->runAction(RotateTo::create(1.0f, c.to));
    frames({0.0f, 0.5f});
    EXPECT_NEAR(node->getRotation(), c.mid, 1e-3);
    frame(0.5f);
    EXPECT_NEAR(node->getRotation(), c.end, 1e-3);
}

// From 350 to 10 the direct difference is -340, so the node turns +20 and ends at 370, not wrapped
// to 10. From -190 to 0 it would be +190, so it turns -170 to -360. A start of 730 is first
// reduced to 10, which puts the middle of the way to 20 at 15.
INSTANTIATE_TEST_SUITE_P(Angles, RotateToTest,
                         ::testing::Values(RotateCase{"Plus20Across0", 350.0f, 10.0f, 360.0f, 370.0f},
                                           RotateCase{"Minus170", -190.0f, 0.0f, -275.0f, -360.0f},
                                           RotateCase{"Minus20Across0", 10.0f, 350.0f, 0.0f, -10.0f},
                                           RotateCase{"FullTurnsDropped", 730.0f, 20.0f, 15.0f, 20.0f}),
                         [](const ::testing::TestParamInfo<RotateCase>& info) { return info.param.name; });

TEST_F(ActionTest, MovesRunningTogetherAddUp) {
    node->setPosition(10, 20);
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    node->runAction(MoveBy::create(1.0f, Vec2(0, 100)));
    // Both moves write the whole position. If each wrote its own start plus its share, the second
    // would put x back to 10; each has to build on what the other has moved.
    frames({0.0f, 0.25f, 0.25f, 0.5f});
    EXPECT_FLOAT_EQ(node->getPositionX(), 110.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 120.0f);
}

TEST_F(ActionTest, MoveToA2DPointAlsoTakesZToZero) {
    node->setPositionZ(5);
    // The 2D target is taken as a 3D one with z 0, so a node lifted to z 5 does not keep its
    // height.
    node->runAction(MoveTo::create(1.0f, Vec2(40, 30)));
    frames({0.0f, 1.0f});
    EXPECT_EQ(node->getPosition3D(), Vec3(40, 30, 0));
}

TEST_F(ActionTest, FadeInFollowedByItsReverseReturnsToTheStartOpacity) {
    node->setOpacity(100);
    auto* fadeIn = FadeIn::create(1.0f);
    // The reverse is made before the fade has met the node, so the opacity to return to, 100, can
    // be known only once the fade has started. A plain fade out would end at 0.
    node->runAction(Sequence::create(fadeIn, fadeIn->reverse(), nullptr));
    frames({0.0f, 1.0f});
    EXPECT_EQ(node->getOpacity(), 255);
    frame(1.0f);
    EXPECT_EQ(node->getOpacity(), 100);
}

TEST_F(ActionTest, ReversedFadeSurvivesTheFadeItCameFrom) {
    node->setOpacity(40);
    auto* fadeOut = FadeIn::create(1.0f)->reverse();
    // Holds the reverse through the draining of the pool, which would otherwise free it too; the
    // release at the end balances this.
    fadeOut->retain();
    // The fade it reverses is dropped before the reverse ever starts.
    drainPool();
    node->runAction(fadeOut);
    frames({0.0f, 1.0f});
    // The dropped fade was not started and so recorded no opacity to return to: the reverse fades
    // from 40 to 0.
    EXPECT_EQ(node->getOpacity(), 0);
    fadeOut->release();
}

TEST_F(ActionTest, TintAndScaleReachTheirEnds) {
    node->runAction(TintTo::create(1.0f, 0, 128, 255));
    node->runAction(ScaleTo::create(1.0f, 2.0f, 3.0f));
    frames({0.0f, 0.5f});
    // Halfway from white, red is 127.5 and green 191.5; colour bytes cut off the fraction, giving
    // 127 and 191.
    EXPECT_EQ(node->getColor(), Color3B(127, 191, 255));
    frame(0.5f);
    EXPECT_EQ(node->getColor(), Color3B(0, 128, 255));
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 1.0f);
}

TEST_F(ActionTest, TargetedActionDrivesTheOtherNode) {
    Node* other = Node::create();
    // The other node has not entered, yet it moves: the action is run by the fixture's node, and
    // that node's running state decides.
    node->runAction(TargetedAction::create(other, MoveBy::create(1.0f, Vec2(5, 0))));
    frames({0.0f, 1.0f});
    EXPECT_FLOAT_EQ(other->getPositionX(), 5.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(TargetedAction::create(other, nullptr), nullptr);
}

TEST_F(ActionTest, ReverseOfASequenceWithoutAReversibleStepIsNull) {
    auto* sequence =
        Sequence::create(MoveBy::create(1.0f, Vec2(1, 0)), MoveTo::create(1.0f, Vec2(0, 0)), nullptr);
    // The error goes to standard output, so capturing has to start before the reverse is asked
    // for. MoveTo is the step that cannot be reversed: it knows an end but no distance.
    testing::internal::CaptureStdout();
    EXPECT_EQ(sequence->reverse(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "Sequence::initWithTwoActions error: action is nullptr!!"),
              std::string::npos);
}

TEST_F(ActionTest, CallFuncAfterAMoveRunsInTheFrameTheMoveCompletes) {
    std::vector<float> seenX;
    node->runAction(Sequence::create(
        MoveTo::create(1.0f, Vec2(50, 0)),
        CallFunc::create([this, &seenX] { seenX.push_back(node->getPositionX()); }), nullptr));
    frames({0.0f, 0.6f});
    EXPECT_TRUE(seenX.empty());
    // At 1.2 s the move is clamped to its end and the callback follows in the same frame, so it
    // reads exactly 50. The further second checks that it is not called again.
    frames({0.6f, 1.0f});
    EXPECT_EQ(seenX, (std::vector<float>{50.0f}));
}

TEST_F(ActionTest, CallbackThatStopsItsOwnNodesActionsCompletesSafely) {
    int calls = 0;
    node->runAction(Sequence::create(CallFunc::create([&] {
                                         ++calls;
                                         // Removes the sequence that is being stepped and the
                                         // endless rotation behind it, while the manager is still
                                         // walking this node's actions. It happens in the first
                                         // frame, so the rotation stays at 0.
                                         node->stopAllActions();
                                     }),
                                     DelayTime::create(1.0f), nullptr));
    node->runAction(RepeatForever::create(RotateBy::create(1.0f, 10.0f)));
    frames({0.0f, 1.0f, 1.0f});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getRotation(), 0.0f);
}

// Derives from Ref because the selector-style callbacks retain their target and call it through a
// Ref pointer.
class Counter : public Ref {
public:
    void hit() { ++hits; }
    void hitNode(Node* n) { nodes.push_back(n); }
    void hitData(Node* n, void* data) {
        nodes.push_back(n);
        datas.push_back(data);
    }
    int hits = 0;
    std::vector<Node*> nodes;
    std::vector<void*> datas;
};

TEST_F(ActionTest, MemberCallbacksKeepTheirTargetAlive) {
    auto* counter = new Counter();
    int data = 7;
    auto* call = CallFunc::create(counter, CC_CALLFUNC_SELECTOR(Counter::hit));
    auto* callN = CallFuncN::create(counter, CC_CALLFUNCN_SELECTOR(Counter::hitNode));
    auto* callND = __CCCallFuncND::create(counter, CC_CALLFUNCND_SELECTOR(Counter::hitData), &data);
    // One reference from new and one from each of the three callbacks. After the release below,
    // the callbacks are what keeps the counter alive.
    EXPECT_EQ(counter->getReferenceCount(), 4u);
    counter->release();
    // Reversing an instant callback gives another that makes the same call, hence two hits. None
    // of the four takes time, so one zero-length frame runs them through.
    node->runAction(Sequence::create(call, call->reverse(), callN, callND, nullptr));
    frame(0.0f);
    EXPECT_EQ(counter->hits, 2);
    EXPECT_EQ(counter->nodes, (std::vector<Node*>{node, node}));
    EXPECT_EQ(counter->datas, (std::vector<void*>{&data}));
}

TEST_F(ActionTest, EmptyCallFuncAndShowHide) {
    node->setVisible(false);
    // A callback without a function does nothing, but it must still complete so that the sequence
    // gets to Show.
    node->runAction(Sequence::create(CallFunc::create(nullptr), Show::create(), nullptr));
    frame(0.0f);
    EXPECT_TRUE(node->isVisible());
    node->runAction(Show::create()->reverse());
    frame(0.0f);
    EXPECT_FALSE(node->isVisible());
}

// --- Easing ---

struct CurveCase {
    std::string name;
    // A plain function of progress; curves with a period or a rate go through the wrappers below
    // to fit this type.
    float (*curve)(float);
    float t;
    float expected;
};

float elasticIn03(float t) {
    return tweenfunc::elasticEaseIn(t, 0.3f);
}
float elasticOut03(float t) {
    return tweenfunc::elasticEaseOut(t, 0.3f);
}
// The rate works as a root: 0.25 to the power 1/2 is 0.5, the value in the table.
float easeOutRate2(float t) {
    return tweenfunc::easeOut(t, 2.0f);
}

class CurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveTest, HasTheExpectedValue) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve(c.t), c.expected, 2e-6f);
}

// Bounce out is four parabolas, so there is a sample in each: 7.5625 * 0.2 * 0.2 = 0.3025 lies in
// the first. Bounce in mirrors it: 1 - 0.765625 = 0.234375 at the middle. Exponential in is
// 2^(10(t - 1)) - 0.001, which gives 0.03025 at the middle and 0.999 at the end. The back and
// elastic curves leave the range 0 to 1 on purpose.
INSTANTIATE_TEST_SUITE_P(
    Tween, CurveTest,
    ::testing::Values(CurveCase{"SineInStart", tweenfunc::sineEaseIn, 0.0f, 0.0f},
                      CurveCase{"SineInMid", tweenfunc::sineEaseIn, 0.5f, 0.29289322f},
                      CurveCase{"SineInEnd", tweenfunc::sineEaseIn, 1.0f, 1.0f},
                      CurveCase{"SineOutMid", tweenfunc::sineEaseOut, 0.5f, 0.70710678f},
                      CurveCase{"SineOutEnd", tweenfunc::sineEaseOut, 1.0f, 1.0f},
                      CurveCase{"QuintOutMid", tweenfunc::quintEaseOut, 0.5f, 0.96875f},
                      CurveCase{"ExpoInStart", tweenfunc::expoEaseIn, 0.0f, 0.0f},
                      CurveCase{"ExpoInMid", tweenfunc::expoEaseIn, 0.5f, 0.03025f},
                      CurveCase{"ExpoInStopsShort", tweenfunc::expoEaseIn, 1.0f, 0.999f},
                      CurveCase{"ExpoOutStart", tweenfunc::expoEaseOut, 0.0f, 0.0f},
                      CurveCase{"ExpoOutMid", tweenfunc::expoEaseOut, 0.5f, 0.96875f},
                      CurveCase{"ExpoOutEnd", tweenfunc::expoEaseOut, 1.0f, 1.0f},
                      CurveCase{"BackInDipsBelowZero", tweenfunc::backEaseIn, 0.5f, -0.0876975f},
                      CurveCase{"BackInEnd", tweenfunc::backEaseIn, 1.0f, 1.0f},
                      CurveCase{"BackOutOvershoots", tweenfunc::backEaseOut, 0.5f, 1.0876975f},
                      CurveCase{"BackOutEnd", tweenfunc::backEaseOut, 1.0f, 1.0f},
                      CurveCase{"BounceOutFirstArc", tweenfunc::bounceEaseOut, 0.2f, 0.3025f},
                      CurveCase{"BounceOutSecondArc", tweenfunc::bounceEaseOut, 0.5f, 0.765625f},
                      CurveCase{"BounceOutThirdArc", tweenfunc::bounceEaseOut, 0.8f, 0.94f},
                      CurveCase{"BounceOutLastArc", tweenfunc::bounceEaseOut, 0.95f, 0.98453125f},
                      CurveCase{"BounceOutEnd", tweenfunc::bounceEaseOut, 1.0f, 1.0f},
                      CurveCase{"BounceInStart", tweenfunc::bounceEaseIn, 0.0f, 0.0f},
                      CurveCase{"BounceInMid", tweenfunc::bounceEaseIn, 0.5f, 0.234375f},
                      CurveCase{"BounceInEnd", tweenfunc::bounceEaseIn, 1.0f, 1.0f},
                      CurveCase{"ElasticInStart", elasticIn03, 0.0f, 0.0f},
                      CurveCase{"ElasticInMid", elasticIn03, 0.5f, -0.015625f},
                      CurveCase{"ElasticInEnd", elasticIn03, 1.0f, 1.0f},
                      CurveCase{"ElasticOutStart", elasticOut03, 0.0f, 0.0f},
                      CurveCase{"ElasticOutMid", elasticOut03, 0.5f, 1.015625f},
                      CurveCase{"ElasticOutEnd", elasticOut03, 1.0f, 1.0f},
                      CurveCase{"EaseOutRate2", easeOutRate2, 0.25f, 0.5f}),
    [](const ::testing::TestParamInfo<CurveCase>& info) { return info.param.name; });

TEST_F(ActionTest, BounceInOverAMoveEndsExactlyAtTheTarget) {
    node->runAction(EaseBounceIn::create(MoveBy::create(1.0f, Vec2(100, 0))));
    frame(0.0f);
    EXPECT_NEAR(node->getPositionX(), 0.0f, 1e-3);
    bool dipped = false;
    float previous = node->getPositionX();
    for (int i = 0; i < 20; ++i) {
        frame(0.05f);
        // A bounce has to fall back on its way, so one step to a smaller x is enough to tell it
        // from a steady easing.
        dipped = dipped || node->getPositionX() < previous;
        previous = node->getPositionX();
    }
    // Twenty float steps of 0.05 may add up to slightly less than 1, so one more frame makes sure
    // the move is over.
    frame(0.1f);
    EXPECT_TRUE(dipped);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
}

TEST_F(ActionTest, ExponentialInStopsAFractionShort) {
    // The curve ends at 0.999 and the ease does not snap to the target. A distance of 1000 turns
    // the gap into one whole unit.
    node->runAction(EaseExponentialIn::create(MoveBy::create(1.0f, Vec2(1000, 0))));
    frames({0.0f, 1.0f});
    EXPECT_NEAR(node->getPositionX(), 999.0f, 1e-3);
}

TEST_F(ActionTest, EaseCloneAndReverseKeepTheirClassAndParameters) {
    auto* easeOut = EaseOut::create(MoveBy::create(1.0f, Vec2(10, 0)), 2.0f);
    auto* reversed = easeOut->reverse();
    // The reverse takes the inverse rate, 1 / 2, and reverses the inner move as well, which stays
    // a MoveBy.
    EXPECT_FLOAT_EQ(reversed->getRate(), 0.5f);
    EXPECT_NE(dynamic_cast<MoveBy*>(reversed->getInnerAction()), nullptr);

    auto* bounce = EaseBounceIn::create(MoveBy::create(1.0f, Vec2(10, 0)));
    ActionInterval* clone = bounce->clone();
    EXPECT_NE(dynamic_cast<EaseBounceIn*>(clone), nullptr);
    // The clone has an inner action of its own; sharing one would let two running eases overwrite
    // its state.
    EXPECT_NE(static_cast<ActionEase*>(clone)->getInnerAction(), bounce->getInnerAction());
    // Played backwards, a bounce at the start becomes a bounce at the end, so the class changes
    // with the direction.
    EXPECT_NE(dynamic_cast<EaseBounceOut*>(bounce->reverse()), nullptr);

    auto* elastic = EaseElasticOut::create(MoveBy::create(1.0f, Vec2(10, 0)));
    EXPECT_FLOAT_EQ(elastic->getPeriod(), 0.3f);
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
}

TEST_F(ActionTest, EaseInsideASequenceStopsItsInnerAction) {
    node->runAction(Sequence::create(EaseSineOut::create(Probe::create(1.0f, "p", &log)),
                                     DelayTime::create(1.0f), nullptr));
    // The probe gets the eased progress: sine out of 0.5 is 0.7071. At 1.5 s it is completed at
    // 1.00, and the sequence's stop must pass through the ease to reach it.
    frames({0.0f, 0.5f, 1.0f});
    EXPECT_EQ(log, (std::vector<std::string>{"start p", "p 0.00", "p 0.71", "p 1.00", "stop p"}));
}

// --- Action manager ---

TEST_F(ActionTest, ZeroDurationActionStartsAtZeroThenCompletes) {
    node->runAction(Probe::create(0.0f, "z", &log));
    // No time has passed after two zero-length frames, so the action stays at 0 and is not done;
    // the 10 ms frame that follows completes it.
    frames({0.0f, 0.0f});
    EXPECT_EQ(log, (std::vector<std::string>{"start z", "z 0.00", "z 0.00"}));
    frame(0.01f);
    EXPECT_EQ(log.back(), "stop z");
}

TEST_F(ActionTest, PausingFreezesActionsWithoutLosingTime) {
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    frames({0.0f, 0.25f});
    node->pause();
    // Five seconds would finish the move if paused time counted. It stays at 25, and a quarter of
    // a second after resuming it is at 50.
    frame(5.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25.0f);
    node->resume();
    frame(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
}

TEST_F(ActionTest, ActionsOfANodeThatIsNotRunningWaitUntilItEnters) {
    Node* idle = Node::create();
    idle->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    frames({0.0f, 1.0f});
    EXPECT_FLOAT_EQ(idle->getPositionX(), 0.0f);
    idle->onEnter();
    // The time before entering did not even use up the first tick, so a zero-length frame is
    // needed again before the second that moves the node.
    frames({0.0f, 1.0f});
    EXPECT_FLOAT_EQ(idle->getPositionX(), 10.0f);
    idle->onExit();
}

TEST_F(ActionTest, RemoveByTagOnlyTouchesTheTargetsOwnActions) {
    Node* other = Node::create();
    other->onEnter();
    auto* foreign = MoveBy::create(1.0f, Vec2(1, 0));
    // Both nodes carry an action with the same tag, so a removal that went by the tag alone would
    // take this one too.
    foreign->setTag(5);
    other->runAction(foreign);
    auto* own = MoveBy::create(1.0f, Vec2(1, 0));
    own->setTag(5);
    node->runAction(own);
    node->stopActionByTag(5);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    EXPECT_EQ(other->getActionByTag(5), foreign);
    // The fixture looks after its own node; this one still has an action running and has to be
    // taken out of the manager by hand.
    other->onExit();
    other->cleanup();
}

TEST_F(ActionTest, DroppedNodeIsDestroyedByTheManagerAtTheEndOfThePass) {
    struct Tracked : Node {
        bool* destroyed = nullptr;
        ~Tracked() override { *destroyed = true; }
    };
    bool destroyed = false;
    // Made with new and not autoreleased, so that the release below gives up the last reference
    // besides the manager's at once.
    auto* dropped = new Tracked();
    dropped->destroyed = &destroyed;
    dropped->onEnter();
    // Ten seconds long, so the node cannot go because its action finished: the manager has to
    // notice that it is the last owner.
    dropped->runAction(MoveBy::create(10.0f, Vec2(1, 0)));
    dropped->release();
    EXPECT_FALSE(destroyed);
    frame(0.0f);
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionTest, ActionRemovedByAnEarlierActionIsNotSteppedAgain) {
    auto* victim = Probe::create(1.0f, "victim", &log);
    // Added first and therefore stepped first: it removes the victim within the same pass, before
    // the victim's turn comes.
    node->runAction(CallFunc::create([&] { node->stopAction(victim); }));
    node->runAction(victim);
    // Starting the victim was logged when it was added. From here on not even an update at 0 or a
    // stop may appear.
    log.clear();
    frames({0.0f, 0.5f});
    EXPECT_TRUE(log.empty());
}

}  // namespace
