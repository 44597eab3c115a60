// Each sheet page of the bundle as the engine draws it, so that a change in the art shows up as a
// changed golden image to review rather than by accident.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "BundleTestSupport.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/EngineGLTest.h"

USING_NS_CC;

namespace {

constexpr int kPage = 512;

// The pages the game loads on the Linux window (the -hd atlases and the 768x1024 sheets).
std::vector<std::string> pages() {
    std::vector<std::string> names;
    for (const assetgen::SheetSpec& sheet : bundletest::manifest().sheets)
        names.push_back(sheet.atlas ? sheet.name + "-hd.png" : "SpriteSheets/768x1024/" + sheet.name + ".png");
    return names;
}

std::string goldenName(std::string page) {
    std::replace(page.begin(), page.end(), '/', '_');
    return "bundle_page_" + page.substr(0, page.size() - 4);
}

class BundleSheetGoldenTest : public cctest::EngineGLTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(BundleSheetGoldenTest, PageLooksAsReviewed) {
    setFrameSize(kPage, kPage);
    surface()->layoutSubviews();
    glView()->setFrameSize(kPage, kPage);
    director()->getOpenGLView()->setDesignResolutionSize(kPage, kPage, ResolutionPolicy::SHOW_ALL);
    Texture2D* texture = director()->getTextureCache()->addImage(GetParam());
    ASSERT_NE(texture, nullptr) << GetParam();
    Scene* scene = Scene::create();
    Sprite* page = Sprite::createWithTexture(texture);
    const Size size = page->getContentSize();
    page->setScale(std::min(kPage / size.width, kPage / size.height));
    page->setAnchorPoint(Vec2(0, 1));
    page->setPosition(Vec2(0, kPage));
    scene->addChild(page);
    director()->runWithScene(scene);
    stepFrame();
    EXPECT_TRUE(matchesGolden(goldenName(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Pages, BundleSheetGoldenTest, ::testing::ValuesIn(pages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = goldenName(info.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
