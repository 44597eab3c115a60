// Every frame of the manifest is found through the sprite-frame cache from the sheets the game loads
// at each content scale, at the size in points the manifest gives it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/ParticleSystemQuad.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "BundleTestSupport.h"
#include "base/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/EngineGLTest.h"

USING_NS_CC;

namespace {

struct ScaleCase {
    const char* name;
    float contentScale;
    const char* folder;  // the size folder the game picks at this scale
};

// The three ways the game loads art: the plain atlases at scale 1, the -hd atlases above it, and the
// size folder chosen by the screen's height.
const ScaleCase kScales[] = {
    {"Plain", 1.0f, "SpriteSheets/768x1024/"},
    {"Medium", 1024.0f / 480.0f, "SpriteSheets/768x1024/"},
    {"Large", 8.0f, "SpriteSheets/1536x2048/"},
};

class BundleFramesTest : public cctest::EngineGLTest, public ::testing::WithParamInterface<ScaleCase> {
protected:
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        cctest::EngineGLTest::TearDown();
    }

    // Loads every sheet of the manifest the way the game does at the content scale.
    void loadSheets(const ScaleCase& scale) {
        director()->setContentScaleFactor(scale.contentScale);
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        for (const assetgen::SheetSpec& sheet : bundletest::manifest().sheets) {
            const std::string plist = sheet.atlas ? sheet.name + (scale.contentScale > 1 ? "-hd" : "") + ".plist"
                                                  : scale.folder + sheet.name + ".plist";
            cache->addSpriteFramesWithFile(plist);
        }
    }

    // Pixels per point the frames were drawn at for what the game loads at this scale.
    static double drawnScale(const assetgen::SheetSpec& sheet, const ScaleCase& scale) {
        const assetgen::Manifest& m = bundletest::manifest();
        if (sheet.atlas) return scale.contentScale > 1 ? m.atlasScales[1] : m.atlasScales[0];
        return std::string(scale.folder).find("1536") != std::string::npos ? m.sheetScales[1] : m.sheetScales[0];
    }
};

TEST_P(BundleFramesTest, EveryManifestFrameIsFoundAtItsSize) {
    const ScaleCase scale = GetParam();
    loadSheets(scale);
    size_t checked = 0;
    for (const assetgen::SheetSpec& sheet : bundletest::manifest().sheets) {
        const double pixelsPerPoint = drawnScale(sheet, scale);
        for (const assetgen::FrameSpec& spec : sheet.frames) {
            if (spec.fileOnly()) continue;
            SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spec.name);
            ASSERT_NE(frame, nullptr) << spec.name << " is missing at content scale " << scale.contentScale;
            // Its untrimmed size in pixels is the manifest's size in points at the density it was drawn at,
            // rounded to whole pixels.
            const Size pixels = frame->getOriginalSizeInPixels();
            EXPECT_NEAR(pixels.width, spec.width * pixelsPerPoint, 0.5) << spec.name;
            EXPECT_NEAR(pixels.height, spec.height * pixelsPerPoint, 0.5) << spec.name;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u);
}

TEST_P(BundleFramesTest, FramesDrawnForTheScaleShowTheirSizeInPoints) {
    const ScaleCase scale = GetParam();
    loadSheets(scale);
    for (const assetgen::SheetSpec& sheet : bundletest::manifest().sheets) {
        if (std::fabs(drawnScale(sheet, scale) - scale.contentScale) > 0.01) continue;
        for (const assetgen::FrameSpec& spec : sheet.frames) {
            if (spec.fileOnly()) continue;
            SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spec.name);
            ASSERT_NE(frame, nullptr) << spec.name;
            const float tolerance = 1.0f / scale.contentScale;
            EXPECT_NEAR(frame->getOriginalSize().width, spec.width, tolerance) << spec.name;
            EXPECT_NEAR(frame->getOriginalSize().height, spec.height, tolerance) << spec.name;
        }
    }
}

using BundleFilesTest = cctest::EngineGLTest;

// Pictures the game loads as image files lie at the bundle root, drawn for the -hd density.
TEST_F(BundleFilesTest, EveryPictureFileLoadsAtItsSize) {
    const assetgen::Manifest& m = bundletest::manifest();
    for (const assetgen::SheetSpec& sheet : m.sheets) {
        for (const assetgen::FrameSpec& spec : sheet.frames) {
            if (spec.get("file") != "1" && !spec.fileOnly()) continue;
            Texture2D* texture = director()->getTextureCache()->addImage(spec.name);
            ASSERT_NE(texture, nullptr) << spec.name;
            EXPECT_NEAR(texture->getPixelsWide(), spec.width * m.fileScale(), 0.5) << spec.name;
            EXPECT_NEAR(texture->getPixelsHigh(), spec.height * m.fileScale(), 0.5) << spec.name;
        }
    }
}

using BundleParticlesTest = cctest::EngineGLTest;

TEST_F(BundleParticlesTest, EveryEffectLoadsWithItsTexture) {
    ASSERT_FALSE(bundletest::manifest().particles.empty());
    for (const assetgen::ParticleSpec& effect : bundletest::manifest().particles) {
        ParticleSystemQuad* system = ParticleSystemQuad::create(effect.name);
        ASSERT_NE(system, nullptr) << effect.name;
        EXPECT_NE(system->getTexture(), nullptr) << effect.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, BundleFramesTest, ::testing::ValuesIn(kScales),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

}  // namespace
