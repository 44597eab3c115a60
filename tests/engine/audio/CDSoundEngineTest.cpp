/*
 * Tests the sound engine from loading to playback: buffer slots and their growth, the rotation of
 * sources within a group, mute, pause and disabling, and loading in the background. A sound is
 * loaded into a slot and played through a source group, and the answer is a source id or one of
 * the refusals CD_MUTE and CD_NO_SOURCE. With the loopback fixture a test can render the output
 * and measure its peak, so silence is observed and not inferred from flags. The closing pair of
 * tests opens a device without loopback in a child process, because that check needs an
 * environment of its own.
 */
#include "platform/CDSoundEngine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "platform/CDSoundSource.h"
#include "support/ChildTest.h"
#include "support/WaitBudget.h"

using namespace CocosDenshion;

extern char** environ;

namespace {

class CDSoundEngineTest : public cctest::LoopbackAudioTest {};

TEST_F(CDSoundEngineTest, StartsWithThirtyTwoSourcesInOneGroupAndWorkingGain) {
    EXPECT_EQ(engine->sourceTotal(), CD_SOURCE_LIMIT);
    EXPECT_EQ(engine->sourceGroupTotal(), 1);
    EXPECT_EQ(engine->bufferTotal(), CD_BUFFERS_START);
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
}

struct DurationCase {
    const char* name;
    uint16_t channels;
    uint16_t bits;
    size_t bytes;
    uint32_t rate;
    float seconds;
};

// Adds the parameter through WithParamInterface, since TestWithParam would bring in a second
// ::testing::Test base beside the one from the fixture.
class BufferDuration : public CDSoundEngineTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(BufferDuration, FollowsSizeRateAndLayout) {
    const DurationCase& c = GetParam();
    cctest::WavSpec spec;
    spec.channels = c.channels;
    spec.bitsPerSample = c.bits;
    spec.sampleRate = c.rate;
    // The byte value plays no part here: duration and size depend on the number of bytes and the
    // layout.
    spec.data.assign(c.bytes, 0x80);
    loadLoudSound(3, spec);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), c.seconds);
    EXPECT_EQ(engine->bufferSizeInBytes(3), static_cast<int>(c.bytes));
    EXPECT_EQ(engine->bufferFrequencyInHertz(3), static_cast<int>(c.rate));
}

// Seconds are bytes / (channels * bits / 8 * rate). The first row gives 176400 / (2 * 2 * 44100) =
// 1, the last 11025 / (1 * 1 * 22050) = 0.5.
const DurationCase kDurations[] = {
    {"Stereo16OneSecond", 2, 16, 176400, 44100, 1.0f},
    {"Mono16HalfSecond", 1, 16, 44100, 44100, 0.5f},
    {"Stereo8", 2, 8, 22050, 22050, 0.5f},
    {"Mono8", 1, 8, 11025, 22050, 0.5f},
};

INSTANTIATE_TEST_SUITE_P(Layouts, BufferDuration, ::testing::ValuesIn(kDurations),
                         [](const ::testing::TestParamInfo<DurationCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CDSoundEngineTest, InvalidBuffersReportMinusOne) {
    // Three ways to be invalid: an empty slot within the table, a negative id, and an id beyond
    // the table's end.
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(5), -1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(-1), -1);
    EXPECT_EQ(engine->bufferFrequencyInHertz(500), -1);
}

TEST_F(CDSoundEngineTest, BufferTableGrowsInStepsOfSixteen) {
    loadLoudSound(64);
    // Id 64 needs 65 slots, so 64 grows by one step to 80. Id 112 then needs 113, and 80 passes
    // through 96 and 112 before 128 is enough.
    EXPECT_EQ(engine->bufferTotal(), 80);
    loadLoudSound(112);
    EXPECT_EQ(engine->bufferTotal(), 128);
    // The sound loaded before the second growth must survive it, so growing has to carry the old
    // slots over.
    EXPECT_TRUE(engine->validateBufferId(64));
    EXPECT_TRUE(engine->validateBufferId(112));
}

TEST_F(CDSoundEngineTest, IdEightyIntoSixtyFourSlotsGrowsToNinetySix) {
    loadLoudSound(80);
    // One step gives 80 slots, whose last id is 79, so an id equal to the grown size needs a
    // further step.
    EXPECT_EQ(engine->bufferTotal(), 96);
}

TEST_F(CDSoundEngineTest, UndecodableFileFailsItsSlotAndPlaysNothing) {
    cctest::WavSpec spec = cctest::loudWav();
    // The file exists and has a WAV header, so the refusal comes from its sample width, while the
    // missing file below covers a failed read.
    spec.bitsPerSample = 24;
    const std::string file = cctest::writeFile(folder, "bad.wav", cctest::makeWav(spec));
    EXPECT_FALSE(engine->loadBuffer(2, file));
    EXPECT_FALSE(engine->loadBuffer(4, folder.path() + "missing.wav"));
    EXPECT_FALSE(engine->validateBufferId(2));
    EXPECT_EQ(engine->playSound(2, 0, 1.0f, 0.0f, 1.0f, false), CD_MUTE);
}

TEST_F(CDSoundEngineTest, ThirtyThirdSoundTakesTheSourceOfTheFirst) {
    loadLoudSound(0);
    loadLoudSound(1);
    std::vector<unsigned int> sources;
    // The sounds loop, so none ends by itself and gives its source back during the test.
    for (int i = 0; i < CD_SOURCE_LIMIT; ++i)
        sources.push_back(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true));
    for (unsigned int source : sources) ASSERT_NE(source, CD_NO_SOURCE);
    EXPECT_EQ(std::set<unsigned int>(sources.begin(), sources.end()).size(), sources.size());

    // With every source busy the rotation comes round to the one used longest ago and takes it
    // over, then goes on to the next.
    EXPECT_EQ(engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, true), sources[0]);
    EXPECT_EQ(engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, true), sources[1]);
}

TEST_F(CDSoundEngineTest, NonInterruptibleGroupRefusesWhenEverySourcePlays) {
    loadLoudSound(0);
    // The sizes add up to the 32 sources, and a first group of two is quickly filled.
    ASSERT_TRUE(engine->defineSourceGroups(std::vector<int>{2, 30}));
    engine->setSourceGroupNonInterruptible(0, true);
    const unsigned int first = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    const unsigned int second = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    EXPECT_NE(first, second);
    // An interruptible group would cut off its oldest sound here; this one answers CD_NO_SOURCE
    // and leaves both playing.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), CD_NO_SOURCE);
    engine->stopSound(first);
    // The stopped source is the one free member of the group, so the rotation has to find it
    // again.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), first);
}

TEST_F(CDSoundEngineTest, GroupsLargerThanTheSourcesAreRefused) {
    // 20 + 20 = 40 exceeds the 32 sources, and a refused request must leave the existing single
    // group in place.
    EXPECT_FALSE(engine->defineSourceGroups(std::vector<int>{20, 20}));
    EXPECT_EQ(engine->sourceGroupTotal(), 1);
}

TEST_F(CDSoundEngineTest, LockedSourceIsLeftOutOfTheRotationUntilReleased) {
    loadLoudSound(0);
    // With two sources in the group, reserving one leaves a single source to hand out, which makes
    // the lock visible in the ids.
    ASSERT_TRUE(engine->defineSourceGroups(std::vector<int>{2}));
    cocos2d::AutoreleasePool pool("sound source");
    CDSoundSource* reserved = engine->soundSourceForSound(0, 0);
    ASSERT_NE(reserved, nullptr);
    reserved->retain();
    // Clearing the pool drops its reference at once, so the test's own retain is what keeps the
    // source reserved until release() below.
    pool.clear();
    const unsigned int other = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    // The same id twice in a row, even though the first sound was not stopped: the rotation skips
    // the locked source and comes back to the other.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), other);
    reserved->release();
    const unsigned int next = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    const unsigned int after = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    // Two plays in a row now get different sources, so the reserved one is back in the rotation.
    EXPECT_NE(next, after);
}

TEST_F(CDSoundEngineTest, MuteSilencesAndUnmuteRestoresTheGainSetMeanwhile) {
    loadLoudSound(0);
    engine->setMasterGain(0.5f);
    ASSERT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), CD_NO_SOURCE);
    const int loud = renderPeak();
    EXPECT_GT(loud, 1000);

    engine->setMute(true);
    // A muted engine still reports the gain that was set, not the zero that is heard.
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    EXPECT_LE(renderPeak(), cctest::kSilence);
    // Stored but not applied while muted; it takes effect when the mute is lifted.
    engine->setMasterGain(0.25f);
    EXPECT_LE(renderPeak(), cctest::kSilence);
    // Despite its name, CD_MUTE is not the answer of a muted engine: the sound starts and is
    // simply not heard. The refusal is for empty slots and for disabled groups or engines.
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), CD_MUTE);

    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.25f);
    EXPECT_GT(renderPeak(), 1000);
}

TEST_F(CDSoundEngineTest, DisabledEngineAndDisabledGroupPlayNothing) {
    loadLoudSound(0);
    engine->setSourceGroupEnabled(0, false);
    EXPECT_FALSE(engine->sourceGroupEnabled(0));
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_MUTE);
    engine->setSourceGroupEnabled(0, true);
    EXPECT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), CD_MUTE);

    engine->setEnabled(false);
    // Disabling the engine also silences the loop started above, besides refusing new sounds.
    EXPECT_LE(renderPeak(), cctest::kSilence);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_MUTE);
}

TEST_F(CDSoundEngineTest, ResumeBringsBackOnlyPausedSounds) {
    loadLoudSound(0);
    const unsigned int paused = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    const unsigned int stopped = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    engine->pauseSound(paused);
    engine->stopSound(stopped);
    EXPECT_LE(renderPeak(), cctest::kSilence);
    // Both sounds are silent by now, so the two resumes are what tells a stopped sound from a
    // paused one.
    engine->resumeSound(stopped);
    EXPECT_LE(renderPeak(), cctest::kSilence);
    engine->resumeSound(paused);
    EXPECT_GT(renderPeak(), 1000);
}

TEST_F(CDSoundEngineTest, UnloadingStopsTheSoundAndEmptiesTheSlot) {
    loadLoudSound(0);
    engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    // OpenAL does not delete a buffer that a source still holds, so the looping source has to let
    // go of it first.
    EXPECT_TRUE(engine->unloadBuffer(0));
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_LE(renderPeak(), cctest::kSilence);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_MUTE);
}

TEST_F(CDSoundEngineTest, ReservedSourceKeepsItsGainThroughMute) {
    loadLoudSound(0);
    cocos2d::AutoreleasePool pool("sound source");
    CDSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 0.1f);
    source->setGain(0.4f);
    source->setMute(true);
    // Set while muted, so the new gain must be remembered in place of 0.4 and must still be there
    // after the unmute.
    source->setGain(0.8f);
    EXPECT_FLOAT_EQ(source->gain(), 0.8f);
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.8f);
    source->setEnabled(false);
    EXPECT_FALSE(source->play());
}

}  // namespace

namespace {

class LoadObserver : public cocos2d::Ref {
public:
    // Counts instead of setting a flag, so two notices within one update would show up as 2.
    void loaded(cocos2d::Ref*) { ++notifications; }
    int notifications = 0;
};

TEST_F(CDSoundEngineTest, BackgroundLoadFillsEveryBufferThenAnnouncesItOnTheMainThread) {
    auto* observer = new LoadObserver();
    cocos2d::__NotificationCenter::getInstance()->addObserver(
        observer, CC_CALLFUNCO_SELECTOR(LoadObserver::loaded), kCDN_AsynchLoadComplete, nullptr);
    const std::string good = cctest::writeFile(folder, "good.wav", cctest::makeWav(cctest::loudWav()));
    // The missing file stands between two good ones, so a failure must not end the batch, and slot
    // 70 lies beyond the starting table, so the load has to grow it.
    engine->loadBuffersAsynchronously({{good, 5}, {folder.path() + "missing.wav", 6}, {good, 70}});
    auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
    cctest::waitUntil([&] {
        // The notice is delivered through the scheduler, so this thread has to keep updating it; a
        // plain wait would never see the load finish.
        scheduler->update(1.0f / 60.0f);
        return observer->notifications != 0;
    });
    EXPECT_EQ(observer->notifications, 1);
    // Progress counts files dealt with, so it reaches 1 although one of the three failed.
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(engine->validateBufferId(5));
    EXPECT_FALSE(engine->validateBufferId(6));
    EXPECT_TRUE(engine->validateBufferId(70));
    // Unregistered before the last reference goes, since the notification centre keeps a plain
    // pointer to its observers.
    cocos2d::__NotificationCenter::getInstance()->removeObserver(observer, kCDN_AsynchLoadComplete);
    observer->release();
}

}  // namespace

namespace {

std::vector<std::string> environmentNow() {
    std::vector<std::string> entries;
    // Copies the text of the entries, because the pointers in environ may be replaced when a
    // variable is set.
    for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
    return entries;
}

// Run in a child started without an audio setting, as the game starts on a machine with no sound
// setting of its own: opening the sounds must find a device and leave the environment as it was, since
// by then the game's network thread may be reading it.
TEST(CDSoundEngineDeviceChild, DISABLED_OpensADeviceAndChangesNoVariable) {
    const std::vector<std::string> before = environmentNow();
    // The device choice is static and has to be made before the engine is constructed.
    CDSoundEngine::setUseLoopbackDevice(false);
    auto* engine = new CDSoundEngine();
    EXPECT_TRUE(engine->functioning());
    // Compared inside EXPECT_TRUE, so a failure does not print the whole environment into the test
    // log.
    EXPECT_TRUE(environmentNow() == before) << "opening the sounds changed a variable";
    engine->release();
}

// An ordinary run skips the test above because of its DISABLED_ prefix. Here it is started by name
// in a child without the two listed audio variables, and its result comes back as the exit status.
TEST(CDSoundEngineDevice, OpensWithoutASoundSettingAndChangesNoVariable) {
    const pid_t child = cctest::StartChildTest("CDSoundEngineDeviceChild.DISABLED_OpensADeviceAndChangesNoVariable",
                                               {}, {"ALSOFT_DRIVERS", "PULSE_SERVER"});
    // Must hold before the wait below, as waitpid() with zero or a negative pid matches other
    // children too.
    ASSERT_GT(child, 0);
    int status = 0;
    // WNOHANG makes waitpid() return 0 while the child still runs, so a child that hangs uses up
    // the wait budget and does not block the test run for good.
    ASSERT_TRUE(cctest::waitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }));
    // False when a signal ended the child; the exit status below has a meaning only after a normal
    // exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
