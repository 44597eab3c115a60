#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "WavFixture.h"
#include "platform/CDSoundEngine.h"
#include "support/TempFolder.h"

namespace cctest {

// Writes bytes into the folder and returns the file's full path.
inline std::string writeFile(const TempFolder& folder, const std::string& name,
                             const std::vector<uint8_t>& bytes) {
    return folder.write(name, std::string(bytes.begin(), bytes.end()));
}

inline WavSpec loudWav(uint16_t channels = 2, size_t frames = 4410, uint32_t rate = 44100) {
    WavSpec spec;
    spec.channels = channels;
    spec.sampleRate = rate;
    spec.data = loudSamples16(frames, channels);
    return spec;
}

// OpenAL takes up a change in the render call after the next one and eases gains and stops over a few
// milliseconds; it also dithers its 16-bit output. So the peak is measured after two settling renders,
// and silence allows for the dither.
constexpr int kSilence = 4;

inline int renderPeak(CocosDenshion::CDSoundEngine* engine, int frames = 1024) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (int settle = 0; settle < 2; ++settle) EXPECT_TRUE(engine->renderSamples(out.data(), frames));
    EXPECT_TRUE(engine->renderSamples(out.data(), frames));
    int peak = 0;
    for (int16_t sample : out) peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

// Every engine made inside the fixture renders into memory, so what it would play can be measured.
class LoopbackAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        CocosDenshion::CDSoundEngine::setUseLoopbackDevice(true);
        engine = new CocosDenshion::CDSoundEngine();
        ASSERT_TRUE(engine->functioning());
    }
    void TearDown() override {
        engine->release();
        CocosDenshion::CDSoundEngine::setUseLoopbackDevice(false);
    }

    // Loads a loud sound (16-bit stereo at 44.1 kHz unless said otherwise) into the sound id.
    void loadLoudSound(int soundId, const WavSpec& spec = loudWav()) {
        const std::string file = writeFile(folder, "sound" + std::to_string(soundId) + ".wav", makeWav(spec));
        ASSERT_TRUE(engine->loadBuffer(soundId, file));
    }

    int renderPeak() { return cctest::renderPeak(engine); }

    TempFolder folder;
    CocosDenshion::CDSoundEngine* engine = nullptr;
};

}  // namespace cctest
