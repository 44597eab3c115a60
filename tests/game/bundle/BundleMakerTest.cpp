// The bundle maker: the same manifest always gives the same bytes, the build's bundle is what the
// manifest says, its sounds read as the engine's sound files, and manifest faults are named.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Bundle.h"
#include "BundleTestSupport.h"
#include "Manifest.h"
#include "Painter.h"
#include "Particles.h"
#include "Shapes.h"
#include "audio/WavReader.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> filesUnder(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(entry.path(), root).string()] = bytes.str();
    }
    return files;
}

void makeBundle(const std::string& out) {
    assetgen::Painter::setFontPath(CC_BUNDLE_FRAME_FONT);
    assetgen::BundleOptions options;
    options.resourcesDir = std::string(CC_SOURCE_DIR) + "/Resources";
    options.outDirs = {out};
    options.threads = 2;
    assetgen::writeBundle(bundletest::manifest(), options);
}

void expectSameFiles(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        const auto other = b.find(name);
        ASSERT_NE(other, b.end()) << name;
        EXPECT_TRUE(other->second == bytes) << name << " differs";
    }
}

TEST(BundleMakerTest, TwoRunsWriteByteIdenticalBundlesEqualToTheBuilds) {
    cctest::TempFolder first, second;
    makeBundle(first.path() + "bundle");
    makeBundle(second.path() + "bundle");
    const auto a = filesUnder(first.path() + "bundle");
    expectSameFiles(a, filesUnder(second.path() + "bundle"));
    expectSameFiles(a, filesUnder(bundletest::bundleRoot()));
}

TEST(BundleMakerTest, RefusesToEmptyAFolderItDidNotWrite) {
    cctest::TempFolder folder;
    folder.write("keep/notes.txt", "mine");
    EXPECT_THROW(makeBundle(folder.path() + "keep"), std::runtime_error);
    EXPECT_TRUE(fs::exists(folder.path() + "keep/notes.txt"));
}

TEST(BundleMakerTest, EverySoundReadsAsSixteenBitPcm) {
    for (const assetgen::SoundSpec& sound : bundletest::manifest().sounds) {
        std::ifstream in(bundletest::bundleRoot() + "audio/" + sound.name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CocosDenshion::PcmData pcm;
        std::string error;
        ASSERT_TRUE(CocosDenshion::WavReader::read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pcm,
                                                   &error))
            << sound.name << ": " << error;
        EXPECT_EQ(pcm.bitsPerSample, 16) << sound.name;
        EXPECT_EQ(pcm.sampleRate, 44100) << sound.name;
        // Not silence: some sample reaches a fair share of full scale.
        int peak = 0;
        for (size_t i = 0; i + 1 < pcm.samples.size(); i += 2) {
            int16_t v;
            std::memcpy(&v, pcm.samples.data() + i, 2);
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        EXPECT_GT(peak, 8000) << sound.name;
    }
}

struct BadManifest {
    const char* name;
    const char* frames;
    const char* message;  // part of the error
};

const BadManifest kBadManifests[] = {
    {"UnknownShape", "atlas A\nx.png 10x10 hexagon\n", "unknown shape 'hexagon'"},
    {"UnknownGlyph", "atlas A\nx.png 10x10 circle glyph=unicorn\n", "unknown glyph 'unicorn'"},
    {"DuplicateFrame", "atlas A\nx.png 10x10 rect\nx.png 10x10 rect\n", "listed twice"},
    {"BadColour", "atlas A\nx.png 10x10 rect fill=blueish\n", "'blueish'"},
    {"NoMiddle", "atlas A\nx.png 20x20 round inset=10\n", "no middle"},
    {"CornersOutsideInsets", "atlas A\nx.png 40x40 round radius=12 inset=6\n", "corners larger"},
    {"FrameBeforeSheet", "x.png 10x10 rect\n", "before any atlas"},
    {"BadSize", "atlas A\nx.png 10by10 rect\n", "not WxH"},
};

class BadManifestTest : public ::testing::TestWithParam<BadManifest> {};

TEST_P(BadManifestTest, FailsNamingTheFault) {
    const BadManifest& bad = GetParam();
    try {
        const assetgen::Manifest m = assetgen::Manifest::parse(bad.frames, "", "");
        for (const assetgen::SheetSpec& sheet : m.sheets)
            for (const assetgen::FrameSpec& frame : sheet.frames) assetgen::drawFrame(frame, m, 1);
        FAIL() << "accepted";
    } catch (const assetgen::ManifestError& e) {
        EXPECT_NE(std::string(e.what()).find(bad.message), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("frames.txt:"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, BadManifestTest, ::testing::ValuesIn(kBadManifests),
                         [](const ::testing::TestParamInfo<BadManifest>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(BundleMakerTest, ParticleEffectsRefuseKeysTheEngineDoesNotRead) {
    const assetgen::Manifest m = assetgen::Manifest::parse("", "", "", "a.plist maxParticles=5 sparkle=1\n");
    ASSERT_EQ(m.particles.size(), 1u);
    try {
        assetgen::particlePlist(m.particles[0]);
        FAIL() << "accepted";
    } catch (const assetgen::ManifestError& e) {
        EXPECT_NE(std::string(e.what()).find("particles.txt:1: particle key 'sparkle'"), std::string::npos) << e.what();
    }
}

}  // namespace
