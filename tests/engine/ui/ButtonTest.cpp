/*
 * Drives buttons with simulated touches and checks which image is shown, how it is scaled and what
 * size the button takes. Image buttons come from placed(), which puts them in the scene at the
 * point the touches and pixel reads use. Title tests create buttons without images, where the
 * label alone decides the size. Some results are read straight after a touch to show that they
 * need no frame, while pixel checks need a stepped frame first. The last tests let a listener
 * remove the button that is calling it.
 */
#include "ui/Button.h"

#include <gtest/gtest.h>

#include <string>

#include "2d/Label.h"
#include "2d/SpriteFrameCache.h"
#include "UIFixture.h"
#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"
#include "base/PoolManager.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"
#include "support/TestFonts.h"
#include "ui/Scale9Sprite.h"

using namespace cocos2d;
using cocos2d::ui::Button;
using cocos2d::ui::Widget;

namespace {

// Buttons of the standard sprite sheet's frames ("plain.png" is 24 x 16, "small.png" 8 x 8) in the
// middle of the frame.
class ButtonTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        const cctest::SpriteSheet sheet = cctest::makeSpriteSheet(cctest::standardFrames());
        // Registers the frames by name, which the PLIST resource type in placed() depends on.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(cctest::writeSpriteSheet(_folder, "sheet", sheet, 2));
    }

    // An empty name leaves that image out, which selects the zoom or grey behaviour some tests are
    // about. The frame stepped at the end makes the button part of a drawn scene before any touch.
    Button* placed(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "") {
        Button* button = Button::create(normal, pressed, disabled, Widget::TextureResType::PLIST);
        button->setPosition(Vec2(240, 160));
        scene()->addChild(button);
        stepFrame();
        return button;
    }

    bool isGrey(int x, int y) {
        const cctest::RgbaImage frame = readFrame();
        const uint8_t* p = pixel(frame, x, y);
        // Equal channels alone would also accept black, so a pixel with nothing drawn on it does
        // not pass as grey.
        return p[0] == p[1] && p[1] == p[2] && p[0] != 0;
    }

    cctest::TempFolder _folder;
};

TEST_F(ButtonTest, WithOnlyANormalImagePressingZoomsImageAndTitleAtOnce) {
    Button* button = placed("plain.png");
    button->setTitleText("Go");
    int clicks = 0;
    button->addClickEventListener([&](Ref*) { ++clicks; });
    EXPECT_EQ(button->getContentSize(), Size(24, 16));

    down(240, 160);
    // Read without stepping a frame, so the zoom has to be applied directly and not by an
    // animation. 1.1 is the normal scale plus the default zoom of 0.1.
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleY(), 1.1f);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), 1.1f);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleY(), 1.1f);
    EXPECT_TRUE(button->getRendererNormal()->isVisible());
    // The button is 24 wide around x = 240, so it ends at 252 and x = 300 is well outside. Lifting
    // the finger there must not count as a click.
    move(300, 160);  // sliding off restores the look
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleY(), 1.0f);
    up(300, 160);
    EXPECT_EQ(clicks, 0);
    tap(240, 160);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
}

TEST_F(ButtonTest, WithAPressedImagePressingSwapsImagesAndScalesNothing) {
    Button* button = placed("plain.png", "small.png");
    down(240, 160);
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    EXPECT_TRUE(button->getRendererClicked()->isVisible());
    // With a pressed image the swap replaces the zoom, so the normal image keeps scale 1.
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
    EXPECT_EQ(button->getVirtualRenderer(), button->getRendererClicked());
    stepFrame();
    const cctest::RgbaImage pressed = readFrame();
    // The 8 x 8 pressed image is stretched to the button's 24 x 16 and drawn in its own colour.
    const cctest::RgbaImage released = [&] {
        // Releasing inside the initialiser keeps the order fixed: the pressed frame is already
        // stored, and the new look is drawn before the second read.
        up(240, 160);
        stepFrame();
        return readFrame();
    }();
    // Compares the red, green and blue bytes at the button's centre; alpha is left out.
    EXPECT_NE(std::vector<uint8_t>(pressed.at(240, 160), pressed.at(240, 160) + 3),
              std::vector<uint8_t>(released.at(240, 160), released.at(240, 160) + 3));
    EXPECT_TRUE(button->getRendererNormal()->isVisible());
    EXPECT_FALSE(button->getRendererClicked()->isVisible());
}

TEST_F(ButtonTest, DisablingDrawsGreyOrTheDisabledImage) {
    Button* plainOnly = placed("plain.png");
    plainOnly->setBright(false);
    stepFrame();
    EXPECT_TRUE(isGrey(240, 160));
    EXPECT_EQ(plainOnly->getRendererNormal()->getState(), ui::Scale9Sprite::State::GRAY);
    plainOnly->setBright(true);
    stepFrame();
    EXPECT_FALSE(isGrey(240, 160));
    // Both buttons are placed at the same point, so the first must go or it could show up in the
    // pixels read for the second.
    plainOnly->removeFromParent();

    // With a disabled image of its own, the button swaps images instead of turning the normal one
    // grey.
    Button* withDisabled = placed("plain.png", "", "small.png");
    withDisabled->setBright(false);
    stepFrame();
    EXPECT_FALSE(withDisabled->getRendererNormal()->isVisible());
    EXPECT_TRUE(withDisabled->getRendererDisabled()->isVisible());
    EXPECT_EQ(withDisabled->getVirtualRenderer(), withDisabled->getRendererDisabled());
    EXPECT_FALSE(isGrey(240, 160));
}

TEST_F(ButtonTest, TitleFontSizeIsTruncatedAndATitleOnlyButtonTakesTheTitleSize) {
    Button* button = Button::create();
    button->setTitleFontName(cctest::kDejaVuSans);
    // The fraction is dropped, not rounded: 17.9 becomes 17, both in the button and in the label's
    // font configuration.
    button->setTitleFontSize(17.9f);
    EXPECT_EQ(button->getTitleFontSize(), 17.0f);
    EXPECT_EQ(button->getTitleRenderer()->getTTFConfig().fontSize, 17.0f);
    EXPECT_EQ(button->getTitleFontName(), cctest::kDejaVuSans);
    EXPECT_EQ(button->getContentSize(), Size::ZERO);  // an empty title gives no size
    button->setTitleText("Play");
    EXPECT_GT(button->getContentSize().width, 0);
    // Without a normal image the title sets the button's size, and the label sits at its centre.
    EXPECT_EQ(button->getContentSize(), button->getTitleRenderer()->getContentSize());
    EXPECT_EQ(button->getTitleRenderer()->getPosition(),
              Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));

    // A font name that matches no file is taken as a system font. Its size is kept in another
    // label property but truncated the same way: 12.5 becomes 12.
    Button* system = Button::create();
    system->setTitleFontName("no-such-font-file.ttf");
    system->setTitleFontSize(12.5f);
    EXPECT_EQ(system->getTitleRenderer()->getSystemFontSize(), 12.0f);
    EXPECT_EQ(system->getTitleFontName(), "no-such-font-file.ttf");
}

TEST_F(ButtonTest, AnExistingFntFileInCapitalsSelectsTheBitmapFontWhichKeepsItsSize) {
    // One 10 x 16 glyph for "A" on a 16 x 16 page.
    Image page;
    // 16 x 16 pixels of 4 bytes: a blank white page is enough, since only sizes are checked.
    std::vector<uint8_t> white(16 * 16 * 4, 255);
    ASSERT_TRUE(page.initWithRawData(white.data(), static_cast<ssize_t>(white.size()), 16, 16, 8, false));
    ASSERT_TRUE(page.saveToFile(_folder.path() + "page.png", false));
    // The font description names its page without a folder, so both files are written to the same
    // one. Character id 65 is "A", the only letter the title may use.
    const std::string fnt = _folder.write(
        "title.FNT",
        "info face=\"T\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 "
        "spacing=0,0\ncommon lineHeight=16 base=14 scaleW=16 scaleH=16 pages=1 packed=0\npage id=0 "
        "file=\"page.png\"\nchars count=1\nchar id=65 x=0 y=0 width=10 height=16 xoffset=0 yoffset=0 "
        "xadvance=10 page=0 chnl=15\n");
    Button* button = Button::create();
    button->setTitleFontName(fnt);
    button->setTitleText("AA");
    EXPECT_EQ(button->getTitleFontName(), fnt);
    const Size before = button->getContentSize();
    EXPECT_EQ(before, button->getTitleRenderer()->getContentSize());
    // Rules out an empty label, for which the unchanged size checked below would prove nothing.
    EXPECT_GT(before.width, 0);
    // A bitmap font has the size of its glyphs, so the new font size must change neither the label
    // nor the button.
    button->setTitleFontSize(40);
    EXPECT_EQ(button->getTitleRenderer()->getContentSize(), before);
    EXPECT_EQ(button->getContentSize(), before);
}

TEST_F(ButtonTest, SettingTheSameOrAnEmptyTitleMakesNoLabel) {
    Button* button = placed("plain.png");
    // The title of a new button already counts as empty, so this changes nothing and no label is
    // created.
    button->setTitleText("");
    EXPECT_EQ(button->getTitleRenderer(), nullptr);
    EXPECT_EQ(button->getTitleText(), "");
    button->setTitleText("Ok");
    Label* label = button->getTitleRenderer();
    ASSERT_NE(label, nullptr);
    button->setTitleText("Ok");
    // The same pointer shows that repeating the text did not replace the label.
    EXPECT_EQ(button->getTitleRenderer(), label);
    EXPECT_EQ(button->getContentSize(), Size(24, 16));  // the normal image decides the size
}

TEST_F(ButtonTest, NineSliceSwitchesIgnoreSizeOffAndBackAndCapInsetsAreRestricted) {
    Button* button = placed("plain.png");
    // Turning nine-slice on stops the button from following its image's size; otherwise the 100 x
    // 40 set below would not hold.
    button->setScale9Enabled(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    button->setContentSize(Size(100, 40));
    stepFrame();
    EXPECT_EQ(button->getRendererNormal()->getPreferredSize(), Size(100, 40));
    // The image stays centred in the resized button: 100 / 2 = 50 and 40 / 2 = 20.
    EXPECT_EQ(button->getRendererNormal()->getPosition(), Vec2(50, 20));
    button->setCapInsetsNormalRenderer(Rect(2, 2, 30, 4));  // wider than the 24-wide image
    // Each axis is restricted separately. Across, the inset does not fit in 24, so it becomes 1
    // pixel at the middle, 24 / 2 = 12. Down, 2 + 4 = 6 fits in 16, so y and height stay.
    EXPECT_TRUE(button->getCapInsetsNormalRenderer().equals(Rect(12, 2, 1, 4)));
    button->setScale9Enabled(false);
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(button->getContentSize(), Size(24, 16));
}

TEST_F(ButtonTest, IsMadeByTheFactoryAndClonesItsLooks) {
    const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->getTypeInfo("Button");
    ASSERT_NE(info, nullptr);
    // The factory function returns a general object, so the cast also proves the type. Touch being
    // enabled shows that the button was initialised and not merely constructed.
    auto* made = dynamic_cast<Button*>(info->_fun());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTouchEnabled());
    EXPECT_EQ(made->getDescription(), "Button");

    Button* model = placed("plain.png", "small.png");
    model->setTitleText("Hi");
    // Differs from the default zoom, so a clone that kept its own default would be noticed.
    model->setZoomScale(0.3f);
    auto* copy = dynamic_cast<Button*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(24, 16));
    EXPECT_EQ(copy->getTitleText(), "Hi");
    EXPECT_FLOAT_EQ(copy->getZoomScale(), 0.3f);
}

}  // namespace

namespace {

// The scene is the button's only owner: a click listener, or a touch listener at the end of the touch,
// may take the button away; the touch ends safely and the button is gone.
class ButtonRemovedTest : public ButtonTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ButtonRemovedTest, AListenerMayRemoveItsButton) {
    Button* button = placed("plain.png", "small.png");
    button->setTitleText("Go");
    int removals = 0;
    // Counts each call but removes only on the first, so a listener called twice would give 2 in
    // the final check.
    const auto remove = [button, &removals] {
        if (removals++ == 0) button->removeFromParent();
    };
    if (GetParam()) {
        button->addClickEventListener([remove](Ref*) { remove(); });
    } else {
        button->addTouchEventListener([remove](Ref*, Widget::TouchEventType type) {
            // A touch listener also hears the start of the touch; removing the button then would
            // test a different moment.
            if (type == Widget::TouchEventType::ENDED) remove();
        });
    }
    // Drops the reference that create() left to the autorelease pool. Without this the pool would
    // keep the button alive through the tap, and its removal would not destroy it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(button->getReferenceCount(), 1u);
    const ssize_t sceneChildren = scene()->getChildrenCount();
    // The listener removes the button during this tap, so the pointer must not be used from here
    // on. The checks look only at the counter and the scene.
    tap(240, 160);
    stepFrame();
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(scene()->getChildrenCount(), sceneChildren - 1);
}

INSTANTIATE_TEST_SUITE_P(SceneAsOnlyOwner, ButtonRemovedTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // True selects the click listener and false the touch listener,
                             // matching the branch on GetParam().
                             return std::string(info.param ? "OnClick" : "OnTouchEnded");
                         });

}  // namespace
