/*
 * Drives the shared CDAudioManager through interruptions, music playback, muting and application
 * switches. A scripted session decides whether activation succeeds, and a loopback device renders
 * sound into memory, where its peak can be measured. Two clocks move separately: advance() runs
 * the scheduler, which carries retries and completion callbacks, while renderPeak() moves the
 * audio itself. A test that needs both has to step both.
 */
#include "audio/CDAudioManager.h"

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/CDAudioSession.h"
#include "platform/CDSoundEngine.h"

using namespace CocosDenshion;

namespace {

// A session whose activation fails a given number of times; it may also claim other audio is playing.
class ScriptedSession : public CDAudioSession {
public:
    // Deactivation succeeds and is not counted. With failingActivations at 2, the first two
    // activations fail and the third succeeds.
    bool setActive(bool active) override {
        if (!active) return true;
        ++activations;
        return activations > failingActivations;
    }
    bool isOtherAudioPlaying() const override { return otherAudio; }

    int failingActivations = 0;
    int activations = 0;
    bool otherAudio = false;
};

class CDAudioManagerTest : public ::testing::Test {
protected:
    // The session and the loopback switch must be in place before sharedManager() is called, so
    // that the manager and its engine start with them.
    void SetUp() override {
        CDAudioSession::setInstance(&session);
        CDSoundEngine::setUseLoopbackDevice(true);
        manager = CDAudioManager::sharedManager();
        ASSERT_TRUE(manager->soundEngine()->functioning());
    }
    // The manager ends first, while its session still exists. The session is a member of this
    // fixture, so the global pointer to it must be cleared before the fixture is destroyed.
    void TearDown() override {
        CDAudioManager::end();
        CDSoundEngine::setUseLoopbackDevice(false);
        CDAudioSession::setInstance(nullptr);
    }

    // Runs the scheduler in steps of an eighth of a second, so advance(4.0f) makes 32 updates. The
    // small tolerance keeps rounding from adding one more step.
    void advance(float seconds) {
        auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.125f) scheduler->update(0.125f);
    }

    int renderPeak() { return cctest::renderPeak(manager->soundEngine()); }

    // The default 44100 frames last one second at the 44.1 kHz of loudWav().
    std::string musicFile(size_t frames = 44100) {
        return cctest::writeFile(folder, "music.wav", cctest::makeWav(cctest::loudWav(2, frames)));
    }

    ScriptedSession session;
    cctest::TempFolder folder;
    CDAudioManager* manager = nullptr;
};

// The attempt made by audioSessionResumed() plus ten retries makes 11 activations. After 4 seconds
// the count must lie between 6 and 10, which shows that the retries are spread over time. Once
// they are used up the context is made current anyway, although no activation succeeded.
TEST_F(CDAudioManagerTest, ResumingRetriesActivationOnTheSchedulerAndGivesUpAfterTenRetries) {
    session.failingActivations = 1000;
    manager->audioSessionInterrupted();
    EXPECT_FALSE(CDSoundEngine::hasCurrentContext());

    manager->audioSessionResumed();
    EXPECT_EQ(session.activations, 1);
    EXPECT_FALSE(CDSoundEngine::hasCurrentContext());
    advance(4.0f);
    EXPECT_GT(session.activations, 5);
    EXPECT_LT(session.activations, 11);
    EXPECT_FALSE(CDSoundEngine::hasCurrentContext());
    advance(8.0f);
    EXPECT_EQ(session.activations, 11);
    EXPECT_TRUE(CDSoundEngine::hasCurrentContext());
}

TEST_F(CDAudioManagerTest, ContextComesBackWithTheFirstSuccessfulRetry) {
    session.failingActivations = 2;
    manager->audioSessionInterrupted();
    manager->audioSessionResumed();
    // Advancing one step at a time stops right at the retry, so the context can be checked between
    // the second, failing activation and the third. The limit of 100 steps ends the loop if no
    // retry comes.
    for (int frame = 0; frame < 100 && session.activations < 2; ++frame) advance(0.125f);
    EXPECT_EQ(session.activations, 2);
    EXPECT_FALSE(CDSoundEngine::hasCurrentContext());
    for (int frame = 0; frame < 100 && session.activations < 3; ++frame) advance(0.125f);
    EXPECT_EQ(session.activations, 3);
    EXPECT_TRUE(CDSoundEngine::hasCurrentContext());
    // After a success no further retry may be pending.
    advance(5.0f);
    EXPECT_EQ(session.activations, 3);
}

TEST_F(CDAudioManagerTest, FailedPlayWithoutContextRecoversTheInterruptedSession) {
    const std::string file = cctest::writeFile(folder, "effect.wav", cctest::makeWav(cctest::loudWav()));
    ASSERT_TRUE(manager->soundEngine()->loadBuffer(0, file));
    manager->audioSessionInterrupted();
    // This play still fails, but the failure itself triggers the recovery, so only the next call
    // gets a source.
    EXPECT_EQ(manager->soundEngine()->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NO_SOURCE);
    EXPECT_TRUE(CDSoundEngine::hasCurrentContext());
    EXPECT_NE(manager->soundEngine()->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NO_SOURCE);
}

TEST_F(CDAudioManagerTest, LoopFlagSetsTheNumberOfLoops) {
    const std::string file = musicFile();
    manager->playBackgroundMusic(file, false);
    EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), 0);
    manager->playBackgroundMusic(file, true);
    // A count of -1 repeats without end; 0 plays the file once.
    EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, MusicWaitsWhileOtherAudioPlaysInTheDefaultMode) {
    session.otherAudio = true;
    manager->setMode(kAMM_FxPlusMusicIfNoOtherAudio);
    EXPECT_FALSE(manager->willPlayBackgroundMusic());
    manager->playBackgroundMusic(musicFile(), true);
    // The file is loaded but not started, so the request is not lost entirely.
    EXPECT_EQ(manager->backgroundMusic()->state(), kLAS_Loaded);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    session.otherAudio = false;
    // Changing the flag notifies nobody, so the mode is set again to make the manager look at the
    // session afresh.
    manager->setMode(kAMM_FxPlusMusicIfNoOtherAudio);
    manager->playBackgroundMusic(musicFile(), true);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// A resume after a stop does nothing; only paused music continues.
TEST_F(CDAudioManagerTest, ResumeFollowsOnlyAPause) {
    manager->playBackgroundMusic(musicFile(), true);
    manager->stopBackgroundMusic();
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->playBackgroundMusic(musicFile(), true);
    manager->pauseBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, VolumeSetBeforeLoadingIsAppliedByTheLoad) {
    manager->backgroundMusic()->setVolume(0.0f);
    manager->playBackgroundMusic(musicFile(), true);
    // The music must count as playing here, so that the silence measured next comes from the
    // volume and not from a missing start.
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_LE(renderPeak(), cctest::kSilence);
    manager->backgroundMusic()->setVolume(1.0f);
    EXPECT_GT(renderPeak(), 1000);
}

TEST_F(CDAudioManagerTest, MuteSilencesEffectsAndMusicAndUnmuteRestoresBoth) {
    const std::string effect =
        cctest::writeFile(folder, "effect.wav", cctest::makeWav(cctest::loudWav(1, 44100)));
    ASSERT_TRUE(manager->soundEngine()->loadBuffer(0, effect));
    manager->soundEngine()->setMasterGain(0.5f);
    // The effect loops so that it is still sounding at each later measurement.
    manager->soundEngine()->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    manager->playBackgroundMusic(musicFile(), true);
    EXPECT_GT(renderPeak(), 1000);

    manager->setMute(true);
    EXPECT_TRUE(manager->backgroundMusic()->mute());
    EXPECT_TRUE(manager->audioSourceForChannel(kASC_Right)->mute());
    EXPECT_LE(renderPeak(), cctest::kSilence);

    manager->setMute(false);
    // Unmuting has to bring back the gain set before the mute, 0.5, and not full volume.
    EXPECT_FLOAT_EQ(manager->soundEngine()->masterGain(), 0.5f);
    EXPECT_GT(renderPeak(), 1000);
}

// The master gain belongs to the effects engine; at 0 the music must still be heard.
TEST_F(CDAudioManagerTest, EffectsVolumeDoesNotReachTheMusic) {
    manager->playBackgroundMusic(musicFile(), true);
    manager->soundEngine()->setMasterGain(0.0f);
    EXPECT_GT(renderPeak(), 1000);
}

// Derives from Ref because the callback is given as a target and a selector.
class CompletionListener : public cocos2d::Ref {
public:
    void musicFinished() { ++calls; }
    int calls = 0;
};

TEST_F(CDAudioManagerTest, CompletionListenerHearsTheEndOfTheMusic) {
    auto* listener = new CompletionListener();
    manager->setBackgroundMusicCompletionListener(listener,
                                                  CC_CALLFUNC_SELECTOR(CompletionListener::musicFinished));
    manager->playBackgroundMusic(musicFile(4410), false);
    // The scheduler moves 0.125 seconds, longer than the 0.1 seconds of music, yet nothing has
    // been rendered, so the end is not reached.
    advance(0.125f);
    EXPECT_EQ(listener->calls, 0);
    // Each call renders three blocks of 1024 frames; the two together make 6144, past the 4410 of
    // the file. The next scheduler step then reports the end.
    renderPeak();
    renderPeak();
    advance(0.125f);
    EXPECT_EQ(listener->calls, 1);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    listener->release();
}

TEST_F(CDAudioManagerTest, DisabledChannelStaysSilentAndCannotBeResumed) {
    manager->playBackgroundMusic(musicFile(), true);
    manager->setEnabled(false);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // Neither the manager's resume nor a direct play on the source may start a disabled channel.
    manager->resumeBackgroundMusic();
    manager->backgroundMusic()->play();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->setEnabled(true);
    manager->playBackgroundMusic(musicFile(), true);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

}  // namespace

namespace {

TEST_F(CDAudioManagerTest, StopPlayBehaviourBringsBackOnlyWhatWasPlaying) {
    const std::string other =
        cctest::writeFile(folder, "other.wav", cctest::makeWav(cctest::loudWav(2, 44100)));
    manager->setResignBehavior(kAMRBStopPlay, true);
    manager->playBackgroundMusic(musicFile(), true);
    // The right channel is loaded but never played, so becoming active again must leave it silent
    // while the music returns.
    manager->audioSourceLoad(other, kASC_Right);
    manager->applicationWillResignActive();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_LE(renderPeak(), cctest::kSilence);
    manager->applicationDidBecomeActive();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(manager->audioSourceForChannel(kASC_Right)->isPlaying());
}

// Unlike kAMRBStopPlay, this behaviour keeps the music stopped when the application becomes active
// again.
TEST_F(CDAudioManagerTest, StopBehaviourStopsEverythingForGood) {
    manager->setResignBehavior(kAMRBStop, true);
    manager->playBackgroundMusic(musicFile(), true);
    manager->applicationWillResignActive();
    manager->applicationDidBecomeActive();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

}  // namespace
