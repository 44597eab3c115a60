/*
 * Checks how an image view sizes, stretches and slices one frame of a sprite sheet, and how the
 * helpers that clamp insets and convert bounds to the screen behave. The fixture registers the
 * sheet's frames with the sprite frame cache before a test body runs, and plain() then makes a
 * view from the cache by frame name. Expectations read the view or its nine-slice renderer, and
 * the stretching test also draws a frame and samples its pixels. The clamping helper is run over a
 * table of its own and needs no fixture.
 */
#include "ui/ImageView.h"

#include <gtest/gtest.h>

#include <string>

#include "2d/SpriteFrameCache.h"
#include "UIFixture.h"
#include "base/ObjectFactory.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"
#include "ui/Helper.h"
#include "ui/Layout.h"
#include "ui/Scale9Sprite.h"
#include "ui/Text.h"

using namespace cocos2d;
using cocos2d::ui::Helper;
using cocos2d::ui::ImageView;
using cocos2d::ui::Widget;

namespace {

// Image views of the standard sprite sheet's frames ("plain.png" is 24 x 16).
class ImageViewTest : public UIFixture {
protected:
    // The frames must be in the cache before a view is made, since plain() asks for its image by
    // frame name and not by file path.
    void SetUp() override {
        UIFixture::SetUp();
        const cctest::SpriteSheet sheet = cctest::makeSpriteSheet(cctest::standardFrames());
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            cctest::writeSpriteSheet(_folder, "sheet", sheet, 2));
    }

    static ImageView* plain() { return ImageView::create("plain.png", Widget::TextureResType::PLIST); }

    // A member and not a local of SetUp, so that the folder holding the sheet lasts as long as the
    // test.
    cctest::TempFolder _folder;
};

TEST_F(ImageViewTest, TakesTheImageSizeUnderIgnoreSize) {
    ImageView* view = plain();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(view->getContentSize(), Size(24, 16));
    EXPECT_EQ(view->getVirtualRendererSize(), Size(24, 16));
    // While the view ignores set sizes, 100 x 100 has no visible effect and the image's 24 x 16 is
    // still reported.
    view->setContentSize(Size(100, 100));
    EXPECT_EQ(view->getContentSize(), Size(24, 16));
    // An empty name does not clear the view: the earlier frame stays loaded.
    view->loadTexture("");
    EXPECT_EQ(view->getTextureFile(), "plain.png");
}

TEST_F(ImageViewTest, AFixedSizeViewStretchesItsImage) {
    ImageView* view = ImageView::create();
    view->ignoreContentAdaptWithSize(false);
    view->loadTexture("plain.png", Widget::TextureResType::PLIST);
    EXPECT_EQ(view->getContentSize(), Size(24, 16));  // an unset size becomes the image's
    view->setContentSize(Size(120, 40));
    // Centred on (240, 160), the 120 x 40 widget covers x 180 to 300 and y 140 to 180. The first
    // two sampled pixels lie 5 in from its corners, the last two 5 beyond its right and top edges.
    view->setPosition(Vec2(240, 160));
    scene()->addChild(view);
    stepFrame();
    auto* renderer = static_cast<ui::Scale9Sprite*>(view->getVirtualRenderer());
    EXPECT_EQ(renderer->getPreferredSize(), Size(120, 40));
    EXPECT_EQ(renderer->getPosition(), Vec2(60, 20));
    const cctest::RgbaImage frame = readFrame();
    EXPECT_FALSE(isColor(frame, 185, 145, 0, 0, 0));  // drawn out to the widget's corners
    EXPECT_FALSE(isColor(frame, 295, 175, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 305, 160, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 240, 185, 0, 0, 0));
}

TEST_F(ImageViewTest, NineSliceForcesIgnoreSizeOffAndTurningItOffRestoresIt) {
    ImageView* view = plain();
    view->setScale9Enabled(true);
    EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
    view->ignoreContentAdaptWithSize(true);  // refused while nine-slice is on
    EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
    view->setContentSize(Size(100, 40));
    EXPECT_EQ(view->getContentSize(), Size(100, 40));
    // Turning nine-slice off brings back the setting from before it was turned on. This view
    // ignored its size then, so 100 x 40 gives way to 24 x 16; the second view had already stopped
    // ignoring it and stays that way.
    view->setScale9Enabled(false);
    EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(view->getContentSize(), Size(24, 16));

    ImageView* fixed = plain();
    fixed->ignoreContentAdaptWithSize(false);
    fixed->setScale9Enabled(true);
    fixed->setScale9Enabled(false);
    EXPECT_FALSE(fixed->isIgnoreContentAdaptWithSize());
}

TEST_F(ImageViewTest, InsetsWiderThanTheImageCollapseToItsMiddle) {
    ImageView* view = plain();
    // A width of 30 exceeds the image's 24, so the horizontal inset becomes 1 wide at 24 / 2 = 12.
    // Vertically 3 + 4 = 7 fits in 16 and is kept. The renderer receives the same clamped insets
    // once nine-slice is on.
    view->setCapInsets(Rect(2, 3, 30, 4));
    EXPECT_TRUE(view->getCapInsets().equals(Rect(12, 3, 1, 4)));
    view->setScale9Enabled(true);
    auto* renderer = static_cast<ui::Scale9Sprite*>(view->getVirtualRenderer());
    EXPECT_TRUE(renderer->getCapInsets().equals(Rect(12, 3, 1, 4)));
}

// The name becomes the last part of the generated test's name, so it must be unique and hold
// letters and digits.
struct RestrictCase {
    std::string name;
    Rect insets;
    Size texture;
    Rect expected;
};

class RestrictCapInsetTest : public ::testing::TestWithParam<RestrictCase> {};

TEST_P(RestrictCapInsetTest, ClampsToTheTexture) {
    const RestrictCase& c = GetParam();
    EXPECT_TRUE(Helper::restrictCapInsetRect(c.insets, c.texture).equals(c.expected));
}

// Each axis is clamped by itself. A span longer than the texture, or wholly off it, becomes 1 at
// the middle; one that overlaps an edge is cut there, as x 20 to 30 becomes 20 to 24 and x -3 to 7
// becomes 0 to 7. An empty texture gives an empty rectangle.
INSTANTIATE_TEST_SUITE_P(
    Insets, RestrictCapInsetTest,
    ::testing::Values(RestrictCase{"Fits", Rect(2, 3, 10, 4), Size(24, 16), Rect(2, 3, 10, 4)},
                      RestrictCase{"TooWide", Rect(2, 3, 30, 4), Size(24, 16), Rect(12, 3, 1, 4)},
                      RestrictCase{"TooTall", Rect(2, 3, 10, 20), Size(24, 16), Rect(2, 8, 10, 1)},
                      RestrictCase{"Both", Rect(0, 0, 30, 20), Size(24, 16), Rect(12, 8, 1, 1)},
                      RestrictCase{"NoTexture", Rect(1, 1, 5, 5), Size::ZERO, Rect(0, 0, 0, 0)},
                      RestrictCase{"PastTheRightAndBottom", Rect(20, 10, 10, 10), Size(24, 16),
                                   Rect(20, 10, 4, 6)},
                      RestrictCase{"NegativeLeftAndTop", Rect(-3, -2, 10, 4), Size(24, 16), Rect(0, 0, 7, 2)},
                      RestrictCase{"WhollyOutside", Rect(30, -9, 5, 4), Size(24, 16), Rect(12, 8, 1, 1)}),
    [](const ::testing::TestParamInfo<RestrictCase>& info) { return info.param.name; });

TEST_F(ImageViewTest, ACloneShowsTheSameFrameWithTheSameSlicing) {
    ImageView* view = plain();
    view->setScale9Enabled(true);
    view->setCapInsets(Rect(4, 4, 8, 8));
    view->setContentSize(Size(50, 30));
    auto* copy = dynamic_cast<ImageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_TRUE(copy->getCapInsets().equals(Rect(4, 4, 8, 8)));
    EXPECT_EQ(copy->getContentSize(), Size(50, 30));
    EXPECT_EQ(copy->getVirtualRendererSize(), Size(24, 16));
}

TEST_F(ImageViewTest, BoundingBoxOfAFullWindowNodeIsTheWholeFrame) {
    Node* node = Node::create();
    node->setContentSize(Size(480, 320));
    EXPECT_TRUE(Helper::convertBoundingBoxToScreen(node).equals(Rect(0, 0, 480, 320)));

    // A design half the frame's size: the view scales by 2 and the design window still fills the frame.
    glView()->setDesignResolutionSize(240, 160, ResolutionPolicy::SHOW_ALL);
    node->setContentSize(Size(240, 160));
    EXPECT_TRUE(Helper::convertBoundingBoxToScreen(node).equals(Rect(0, 0, 480, 320)));
    // A 20 x 10 node at design (10, 140) sits 20 pixels in from the left and top of the frame.
    node->setContentSize(Size(20, 10));
    // The result is measured from the top: the node's upper edge is at 140 + 10 = 150 of 160,
    // which leaves 10 design units, or 20 pixels at scale 2.
    node->setPosition(Vec2(10, 140));
    EXPECT_TRUE(Helper::convertBoundingBoxToScreen(node).equals(Rect(20, 20, 40, 20)));
}

TEST_F(ImageViewTest, WidgetTypesAreMadeByName) {
    for (const char* name : {"Layout", "Text", "ImageView"}) {
        const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->getTypeInfo(name);
        ASSERT_NE(info, nullptr) << name;
        auto* widget = dynamic_cast<Widget*>(info->_fun());
        ASSERT_NE(widget, nullptr) << name;
        // A type's description need not equal its registered name: "Text" calls itself "Label".
        EXPECT_EQ(widget->getDescription(), std::string(name) == "Text" ? "Label" : name);
    }
}

}  // namespace
