// The bundle maker: the same manifest always gives the same bytes, the build's bundle is what the
// manifest says, its sounds read as the engine's sound files, and manifest faults are named.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Bundle.h"
#include "BundleTestSupport.h"
#include "Manifest.h"
#include "Painter.h"
#include "Particles.h"
#include "Shapes.h"
#include "audio/CDUtilities.h"
#include "audio/WavReader.h"
#include "platform/FileUtils.h"
#include "platform/linux/SystemFontResolver.h"
#include "platform/linux/audio/CDOpenALSupport.h"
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

// The build's bundle is the first run, made by the build's own maker in another process with its own
// threads; this run is the second.
TEST(BundleMakerTest, TwoRunsWriteByteIdenticalBundlesEqualToTheBuilds) {
    cctest::TempFolder again;
    makeBundle(again.path() + "bundle");
    expectSameFiles(filesUnder(again.path() + "bundle"), filesUnder(bundletest::bundleRoot()));
}

TEST(BundleMakerTest, RefusesToEmptyAFolderItDidNotWrite) {
    cctest::TempFolder folder;
    folder.write("keep/notes.txt", "mine");
    EXPECT_THROW(makeBundle(folder.path() + "keep"), std::runtime_error);
    EXPECT_TRUE(fs::exists(folder.path() + "keep/notes.txt"));
}

// Read by the loader the sound engine uses, which picks the container by the file's extension.
void expectAudible(const std::string& path, const std::string& name) {
    CocosDenshion::PcmData pcm;
    ASSERT_TRUE(CocosDenshion::CDGetOpenALAudioData(path, &pcm)) << name;
    EXPECT_EQ(pcm.bitsPerSample, 16) << name;
    EXPECT_EQ(pcm.sampleRate, 44100) << name;
    // Not silence: some sample reaches a fair share of full scale.
    int peak = 0;
    for (size_t i = 0; i + 1 < pcm.samples.size(); i += 2) {
        int16_t v;
        std::memcpy(&v, pcm.samples.data() + i, 2);
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_GT(peak, 8000) << name;
}

TEST(BundleMakerTest, EverySoundReadsAsSixteenBitPcm) {
    for (const assetgen::SoundSpec& sound : bundletest::manifest().sounds)
        expectAudible(bundletest::bundleRoot() + "audio/" + sound.name, sound.name);
}

// The boards and result scenes ask for these by name; the sound engine looks names up on the search
// path the start-up adds ("audio").
TEST(BundleMakerTest, TheGamesEffectsAreFoundByTheNamesTheyAreAskedFor) {
    auto* files = cocos2d::FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->setSearchPaths({"audio"});
    for (const char* name : {"trash_sound.caf", "remove_all_letters.caf", "tap_button.caf", "coin_award_appear.caf",
                             "coin_award_disappear.caf", "coin_count.caf", "streak_up.caf", "streak_down.caf",
                             "you_got_it_right_fanfare.caf", "you_got_it_wrong_fanfare.caf"}) {
        const std::string path = CocosDenshion::CDUtilities::fullPathFromRelativePath(name);
        EXPECT_TRUE(path.ends_with(std::string("audio/") + name)) << path;
        expectAudible(path, name);
    }
    files->setSearchPaths(searchPaths);
}

// Style records name fonts as the platform knows them, without ".ttf"; each is the bundle's file.
TEST(BundleMakerTest, FontsNamedWithoutAnExtensionAreTheBundlesFontFiles) {
    for (const char* name : {"GothamNarrow-Bold", "GothamNarrow-Medium", "GothamNarrow-Book", "Gotham-Black"}) {
        const std::string path = cocos2d::SystemFontResolver::resolve(name);
        EXPECT_EQ(path, bundletest::bundleRoot() + "fonts/" + name + ".ttf");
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
