/*
 * Drives the audio facade through its public calls and checks what comes back: clamped volumes, an
 * effect id or a marker for a refusal, and whether music is playing. The sounds are small WAV
 * files written to a temporary folder shortly before they are played. The facade loads an effect
 * when it is first needed and keeps it under its file name, so several tests delete, rename or
 * spoil the file to tell a cached sound from a fresh read. The audio manager behind the facade can
 * be ended at any point between calls and is made anew by the next one.
 */
#include "audio/SimpleAudioEngine.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "AudioTestSupport.h"
#include "audio/CDAudioManager.h"
#include "audio/SimpleAudioEngineImpl.h"
#include "platform/CDSoundEngine.h"

using CocosDenshion::SimpleAudioEngine;

namespace {

// Returned by playEffect() in place of a sound id when the effect could not be loaded. The numbers
// are written out here, so a change of the engine's own constants would make these tests fail.
constexpr unsigned int kMuteMarker = 0xFEEDBAB;
constexpr unsigned int kNoSourceMarker = 0xFEEDFAC;

// The game's way in: effects by file name, on whatever device the machine has
// (the null device here).
class SimpleAudioEngineTest : public ::testing::Test {
protected:
    // Each test starts with no audio manager, so none inherits another's volumes, buffers or device.
    void TearDown() override { CocosDenshion::SimpleAudioEngineImpl::end(); }

    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    cctest::TempFolder folder;
};

TEST_F(SimpleAudioEngineTest, VolumesAreClampedToTheUnitRange) {
    audio->setEffectsVolume(1.5f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    audio->setEffectsVolume(-1.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    audio->setEffectsVolume(0.3f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.3f);
    audio->setBackgroundMusicVolume(7.0f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    audio->setBackgroundMusicVolume(-0.5f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
}

TEST_F(SimpleAudioEngineTest, UnknownOrUnreadableFilesPlayNothing) {
    EXPECT_EQ(audio->playEffect((folder.path() + "nowhere.wav").c_str()), kMuteMarker);
    EXPECT_EQ(audio->playEffect("no-such-effect.wav"), kMuteMarker);
    cctest::WavSpec bigEndian = cctest::loudWav();
    // RIFX marks the big-endian variant of RIFF. The file exists and can be opened, so the refusal
    // comes from its content.
    bigEndian.signature = "RIFX";
    const std::string file = cctest::writeFile(folder, "big-endian.wav", cctest::makeWav(bigEndian));
    EXPECT_EQ(audio->playEffect(file.c_str()), kMuteMarker);
}

TEST_F(SimpleAudioEngineTest, PreloadedEffectPlaysWithoutReadingTheFileAgain) {
    const std::string file = cctest::writeFile(folder, "click.wav", cctest::makeWav(cctest::loudWav(1)));
    audio->preloadEffect(file.c_str());
    // With the file gone, the plays below can succeed only from the buffer filled by the preload.
    std::remove(file.c_str());
    const unsigned int first = audio->playEffect(file.c_str(), false, 1.0f, 0.0f, 1.0f);
    const unsigned int second = audio->playEffect(file.c_str());
    EXPECT_NE(first, kMuteMarker);
    EXPECT_NE(first, kNoSourceMarker);
    EXPECT_NE(second, kMuteMarker);
    // Each play of the same effect gets its own source, so the second does not cut off the first.
    EXPECT_NE(first, second);

    audio->unloadEffect(file.c_str());
    // Unloading forgets the buffer, so this play has to go back to the file, which was removed
    // above.
    EXPECT_EQ(audio->playEffect(file.c_str()), kMuteMarker);
}

TEST_F(SimpleAudioEngineTest, OtherFormatsAreReadThroughLibsndfile) {
    const std::string wav = cctest::writeFile(folder, "tone.wav", cctest::makeWav(cctest::loudWav(2)));
    // The same sound under another extension takes the converting reader, which
    // reads WAV too.
    const std::string renamed = folder.path() + "tone.aiffwav";
    // The reader is chosen by extension, so renaming is enough to send the same bytes down the
    // other path.
    std::rename(wav.c_str(), renamed.c_str());
    EXPECT_NE(audio->playEffect(renamed.c_str()), kMuteMarker);
    // A CAF file starts with its own signature, which 64 equal bytes do not have, so the
    // converting reader must refuse it.
    const std::string garbage = cctest::writeFile(folder, "noise.caf", std::vector<uint8_t>(64, 0x5a));
    EXPECT_EQ(audio->playEffect(garbage.c_str()), kMuteMarker);
}

TEST_F(SimpleAudioEngineTest, StopBackgroundMusicIgnoresItsFlag) {
    const std::string file =
        cctest::writeFile(folder, "music.wav", cctest::makeWav(cctest::loudWav(2, 44100)));
    audio->playBackgroundMusic(file.c_str(), true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Started again, so the other flag value also meets music that is playing.
    audio->playBackgroundMusic(file.c_str(), true);
    audio->stopBackgroundMusic(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// Ending the manager directly (as the application does when it shuts audio down) must leave the facade
// able to start a fresh one rather than calling into the freed one.
TEST_F(SimpleAudioEngineTest, FacadeStartsAFreshManagerAfterTheManagerIsEnded) {
    const std::string file = cctest::writeFile(folder, "click.wav", cctest::makeWav(cctest::loudWav(1)));
    // Differs from the default of 1, so reading 1 after the manager has ended shows that a new one
    // answers.
    audio->setEffectsVolume(0.25f);
    audio->preloadEffect(file.c_str());
    CocosDenshion::CDAudioManager::end();

    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    const std::string music =
        cctest::writeFile(folder, "music.wav", cctest::makeWav(cctest::loudWav(2, 44100)));
    audio->playBackgroundMusic(music.c_str(), true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // The preloaded buffer went with the old manager; the file is still there, so the fresh one
    // loads it on demand.
    EXPECT_NE(audio->playEffect(file.c_str()), kMuteMarker);
    audio->stopBackgroundMusic();
}

}  // namespace
