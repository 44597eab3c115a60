/*
 * Checks which WAV files the reader accepts, what it returns for them and how it explains a
 * refusal. Table rows are turned into bytes by the fixture and read back by one parameterised
 * test, which compares the result with the same spec that made the file. Two further tests shorten
 * the finished bytes: one expects the whole frames that are left, the other a refusal.
 */
#include "audio/WavReader.h"

#include <gtest/gtest.h>

#include "WavFixture.h"

using cctest::WavSpec;
using CocosDenshion::PcmData;
using CocosDenshion::WavReader;

namespace {

struct WavCase {
    const char* name;
    WavSpec spec;
    bool accepted;
    const char* errorPart;  // part of the error text, when refused
};

WavSpec spec(uint16_t channels, uint16_t bits, size_t frames = 4) {
    WavSpec result;
    result.channels = channels;
    result.bitsPerSample = bits;
    // Exactly the bytes of the wanted frames: spec(2, 16) gives 4 * 2 * 16 / 8 = 16. With zero
    // channels or zero frames the data is empty.
    result.data.assign(frames * channels * bits / 8, 0x40);
    return result;
}

// Takes the spec by value, so each row changes a copy of its own. The lambdas in the table convert
// to this plain function pointer because they capture nothing.
WavSpec with(WavSpec base, void (*change)(WavSpec&)) {
    change(base);
    return base;
}

// Some rows are wrong in two ways and so fix the order of the checks. The float rows also have
// 32-bit samples but expect the format error, so the format is checked before the sample width;
// ZeroChannels also has no data but expects the channel error. LessThanOneFrame holds 3 bytes
// where a 16-bit stereo frame needs 4.
const WavCase kCases[] = {
    {"Mono8", spec(1, 8), true, ""},
    {"Mono16", spec(1, 16), true, ""},
    {"Stereo8", spec(2, 8), true, ""},
    {"Stereo16", spec(2, 16), true, ""},
    {"ExtensiblePcm", with(spec(2, 16), [](WavSpec& s) { s.extensible = true; }), true, ""},
    {"OddChunkBeforeFmt", with(spec(1, 16), [](WavSpec& s) { s.leadingChunkSize = 3; }), true, ""},
    {"BigEndianRifx", with(spec(1, 16), [](WavSpec& s) { s.signature = "RIFX"; }), false, "big-endian"},
    {"NotRiff", with(spec(1, 16), [](WavSpec& s) { s.signature = "OggS"; }), false, "no RIFF signature"},
    {"TwentyFourBit", spec(1, 24), false, "bits per sample"},
    {"ThirtyTwoBit", spec(2, 32), false, "bits per sample"},
    {"FloatSamples", with(spec(1, 32), [](WavSpec& s) { s.formatTag = 3; }), false, "not linear PCM"},
    {"ExtensibleFloat",
     with(spec(1, 32),
          [](WavSpec& s) {
              // The tag in the header then says extensible, so the reader has to look into the
              // sub-format to find the float code.
              s.extensible = true;
              s.subFormat = 3;
          }),
     false, "not linear PCM"},
    {"AdpcmSamples", with(spec(1, 16), [](WavSpec& s) { s.formatTag = 2; }), false, "not linear PCM"},
    {"ThreeChannels", spec(3, 16), false, "channel count"},
    {"ZeroChannels", spec(0, 16), false, "channel count"},
    {"ZeroRate", with(spec(1, 16), [](WavSpec& s) { s.sampleRate = 0; }), false, "sample rate"},
    {"NoFmtChunk", with(spec(1, 16), [](WavSpec& s) { s.withFmt = false; }), false, "no fmt chunk"},
    {"NoDataChunk", with(spec(1, 16), [](WavSpec& s) { s.withData = false; }), false, "no data chunk"},
    {"EmptyData", spec(2, 16, 0), false, "no whole sample frame"},
    {"LessThanOneFrame", with(spec(2, 16, 0), [](WavSpec& s) { s.data.assign(3, 0x40); }), false,
     "no whole sample frame"},
};

class WavReaderTable : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavReaderTable, AcceptsOnlyLittleEndianPcmOfOneOrTwoChannelsAndEightOrSixteenBits) {
    const WavCase& c = GetParam();
    const std::vector<uint8_t> file = cctest::makeWav(c.spec);
    PcmData pcm;
    std::string error;
    const bool accepted = WavReader::read(file.data(), file.size(), &pcm, &error);
    // Stops here on a mismatch, as the checks below read either the error or the samples,
    // depending on the outcome.
    ASSERT_EQ(accepted, c.accepted) << error;
    if (!accepted) {
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        // A refusal must also say where in the file it happened, whatever the cause.
        EXPECT_NE(error.find("at offset"), std::string::npos) << error;
        return;
    }
    EXPECT_EQ(pcm.channels, c.spec.channels);
    EXPECT_EQ(pcm.bitsPerSample, c.spec.bitsPerSample);
    EXPECT_EQ(pcm.sampleRate, static_cast<int>(c.spec.sampleRate));
    // The samples come back byte for byte, with no conversion and without any chunk padding.
    EXPECT_EQ(pcm.samples, c.spec.data);
}

INSTANTIATE_TEST_SUITE_P(Files, WavReaderTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WavCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(WavReader, TruncatedDataKeepsWholeFrames) {
    WavSpec s = spec(2, 16, 10);
    // Far more than the 40 bytes present, so the reader has to go by what is there and not by the
    // header.
    s.declaredDataSize = 4000;
    std::vector<uint8_t> file = cctest::makeWav(s);
    file.resize(file.size() - 3);  // 37 of 40 data bytes remain: 9 whole stereo frames
    PcmData pcm;
    std::string error;
    ASSERT_TRUE(WavReader::read(file.data(), file.size(), &pcm, &error)) << error;
    // 37 / 4 leaves 9 whole frames, 9 * 4 = 36 bytes, and the odd byte is dropped.
    EXPECT_EQ(pcm.samples.size(), 36u);
}

TEST(WavReader, RefusesShortInputs) {
    const std::vector<uint8_t> file = cctest::makeWav(spec(1, 16));
    // The RIFF header takes 12 bytes, the fmt chunk header 8 and its body 16. The cuts thus leave
    // nothing, the signature alone, a header one byte short, a fmt chunk without its body, and a
    // body one byte short.
    for (size_t size : {size_t(0), size_t(4), size_t(11), size_t(20), size_t(35)}) {
        PcmData pcm;
        std::string error;
        EXPECT_FALSE(WavReader::read(file.data(), size, &pcm, &error)) << size;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
