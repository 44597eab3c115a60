/*
 * Checks how audio values change over time: first the curve arithmetic alone, then faders that
 * apply a curve to an engine or a long audio source, then a group that hands mute and enabled
 * changes to its members. The curves run as a table without an engine, while the other tests use
 * the fixture's loopback engine. A fader is created on a target and driven by calling modify()
 * with a time fraction, so no test has to wait for a real fade.
 */
#include "audio/CDPropertyModifier.h"

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "audio/CDAudioInterruptTargetGroup.h"
#include "audio/CDFloatInterpolator.h"
#include "audio/CDLongAudioSource.h"
#include "audio/CDLongAudioSourceFader.h"
#include "audio/CDSoundEngineFader.h"
#include "audio/CDSoundSourceFader.h"
#include "base/AutoreleasePool.h"

using namespace CocosDenshion;

namespace {

struct CurveCase {
    const char* name;
    int type;
    float start;
    float end;
    float t;
    float expected;
};

// The values can be worked by hand: 3t^2 - 2t^3 at 0.25 gives 0.1875 - 0.03125 = 0.15625, and a
// fall of 2^(-10t) at 0.5 gives 2^-5 = 0.03125. The exponential rise is sampled just below 1,
// because from 1 onwards the end value itself is returned.
const CurveCase kCurves[] = {
    {"LinearQuarter", kIT_Linear, 0.0f, 1.0f, 0.25f, 0.25f},
    {"SCurveMiddle", kIT_SCurve, 0.0f, 1.0f, 0.5f, 0.5f},
    {"SCurveQuarter", kIT_SCurve, 0.0f, 1.0f, 0.25f, 0.15625f},
    {"ExponentialRiseAtZero", kIT_Exponential, 0.0f, 1.0f, 0.0f, 0.0f},
    {"ExponentialRiseNearEnd", kIT_Exponential, 0.0f, 1.0f, 0.99999f, 0.999f},
    {"ExponentialFallMiddle", kIT_Exponential, 1.0f, 0.0f, 0.5f, 0.03125f},
    {"AtOrPastOneIsTheEnd", kIT_SCurve, 2.0f, 5.0f, 1.5f, 5.0f},
    {"UnknownTypeGivesZero", 7, 2.0f, 5.0f, 0.5f, 0.0f},
};

class Interpolation : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Interpolation, FollowsItsCurve) {
    const CurveCase& c = GetParam();
    CDFloatInterpolator interpolator(c.type, c.start, c.end);
    // The tolerance is needed for the rise near the end, where 1 - 2^-10 is about 0.99902 and the
    // table says 0.999.
    EXPECT_NEAR(interpolator.interpolate(c.t), c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Curves, Interpolation, ::testing::ValuesIn(kCurves),
                         [](const ::testing::TestParamInfo<CurveCase>& info) {
                             return std::string(info.param.name);
                         });

class CDPropertyModifierTest : public cctest::LoopbackAudioTest {
protected:
    cocos2d::AutoreleasePool pool{"modifiers"};
};

TEST_F(CDPropertyModifierTest, EngineFaderMovesMasterGainAndStopsSoundsAtTheEnd) {
    loadLoudSound(0);
    engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    auto* fader = CDPropertyModifier::create<CDSoundEngineFader>(engine, kIT_Linear, 1.0f, 0.0f);
    ASSERT_NE(fader, nullptr);
    fader->modify(0.25f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.75f);
    fader->setEndValue(0.5f);
    EXPECT_FLOAT_EQ(fader->endValue(), 0.5f);
    fader->setStopTargetWhenComplete(true);
    // The end was moved from 0 to 0.5 in mid-fade, and a time past 1 lands on the new end.
    fader->modify(1.2f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    // At a gain of 0.5 the looping sound would still be heard, so silence shows that it was
    // stopped and not merely turned down.
    EXPECT_LE(renderPeak(), cctest::kSilence);
}

TEST_F(CDPropertyModifierTest, ModifierRefusesATargetOfTheWrongClass) {
    auto* group = new CDAudioInterruptTargetGroup();
    // The group can be muted and enabled like the others but is neither a sound source nor an
    // engine, so both faders must refuse it with null.
    EXPECT_EQ(CDPropertyModifier::create<CDSoundSourceFader>(group, kIT_Linear, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(CDPropertyModifier::create<CDSoundEngineFader>(group, kIT_Linear, 0.0f, 1.0f), nullptr);
    group->release();
}

TEST_F(CDPropertyModifierTest, LongSourceFaderPausesItsTargetWhenComplete) {
    auto* source = new CDLongAudioSource();
    auto* fader = CDPropertyModifier::create<CDLongAudioSourceFader>(source, kIT_Linear, 1.0f, 0.0f);
    ASSERT_NE(fader, nullptr);
    fader->setStopTargetWhenComplete(true);
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(source->volume(), 0.0f);
    // Completion leaves a long source paused and not stopped, unlike the engine fader, which stops
    // the sounds.
    EXPECT_TRUE(source->paused());
    EXPECT_FALSE(source->stopped());
    source->release();
}

TEST_F(CDPropertyModifierTest, InterruptGroupPassesChangesOnAndMutesNewMembersAtOnce) {
    auto* group = new CDAudioInterruptTargetGroup();
    auto* first = new CDLongAudioSource();
    auto* second = new CDLongAudioSource();
    group->addAudioInterruptTarget(first);
    group->setMute(true);
    EXPECT_TRUE(first->mute());
    // Joins after the group was muted, so it must take on the group's present state and not wait
    // for the next change.
    group->addAudioInterruptTarget(second);
    EXPECT_TRUE(second->mute());
    group->addAudioInterruptTarget(engine);
    EXPECT_TRUE(engine->mute());

    group->removeAudioInterruptTarget(first);
    group->setEnabled(false);
    EXPECT_TRUE(first->enabled());
    EXPECT_FALSE(second->enabled());
    EXPECT_FALSE(engine->enabled());
    group->setMute(false);
    // Having left the group while muted, the first source keeps that mute: later changes no longer
    // reach it.
    EXPECT_TRUE(first->mute());
    EXPECT_FALSE(second->mute());

    group->release();
    first->release();
    second->release();
}

}  // namespace
