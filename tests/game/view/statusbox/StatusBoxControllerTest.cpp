// The status box in a running scene on scripted frames: how it pops in, waits, leaves, is replaced,
// and survives a change of scene.
#include "game/view/statusbox/StatusBoxController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/StyledLabelTTF.h"
#include "game/view/statusbox/StatusBoxLayer.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr const char* kIcon = "UIAtlas/NavBarRibbon-Game.png";

class StatusBoxControllerTest : public BundleUIFixture {
protected:
    void TearDown() override {
        StatusBoxController::purgeSharedStatusBoxController();
        BundleUIFixture::TearDown();
    }

    StatusBoxController* controller() { return StatusBoxController::sharedStatusBoxController(); }

    void frames(int count) {
        for (int i = 0; i < count; ++i) stepFrame(kFrame);
    }
    static int boxesIn(cocos2d::Node* scene) {
        int count = 0;
        for (cocos2d::Node* child : scene->getChildren()) {
            if (dynamic_cast<StatusBoxLayer*>(child)) ++count;
        }
        return count;
    }
};

TEST_F(StatusBoxControllerTest, ABoxPopsInWaitsItsTimeThenGrowsOutAndIsRemoved) {
    controller()->statusShow(kIcon, "Pencil", 2, 0.5f);
    StatusBoxLayer* box = controller()->getBox();
    ASSERT_NE(box, nullptr);
    box->retain();
    EXPECT_EQ(box->getParent(), scene());
    EXPECT_EQ(box->getOpacity(), 0);
    EXPECT_FLOAT_EQ(box->getScale(), 0.5f);
    EXPECT_EQ(box->getPosition(), cocos2d::Vec2(240, 160));

    frames(8);  // about halfway through the pop-in
    EXPECT_GT(box->getOpacity(), 0);
    EXPECT_LT(box->getOpacity(), 255);
    // The pop-in ends on the frame after its 0.25 s; the timer then runs from that frame.
    int popped = 0;
    while (box->getOpacity() < 255 && popped < 60) {
        stepFrame(kFrame);
        ++popped;
    }
    EXPECT_LE(8 + popped, 17);
    EXPECT_FLOAT_EQ(box->getScale(), 1.0f);

    // The timer starts with the pop-in's end and runs out on the first frame past 0.5 s.
    int shown = 0;
    while (controller()->getIsShowing() && shown < 120) {
        stepFrame(kFrame);
        ++shown;
    }
    EXPECT_GE(shown, 29);
    EXPECT_LE(shown, 31);
    EXPECT_EQ(box->getParent(), scene());

    // It grows to 1.5 while it fades over 0.2 s, then leaves the scene.
    int leaving = 0;
    while (box->getParent() && leaving < 60) {
        stepFrame(kFrame);
        ++leaving;
    }
    EXPECT_GE(leaving, 12);
    EXPECT_LE(leaving, 14);
    EXPECT_FLOAT_EQ(box->getScale(), 1.5f);
    EXPECT_EQ(box->getOpacity(), 0);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_EQ(boxesIn(scene()), 0);
    box->release();
}

TEST_F(StatusBoxControllerTest, ASecondMessageReplacesTheBoxWhileTheFirstLeaves) {
    controller()->statusShow(kIcon, "One", 2, 0);
    frames(20);
    StatusBoxLayer* first = controller()->getBox();
    controller()->statusShow(kIcon, "Two", 2, 0);
    StatusBoxLayer* second = controller()->getBox();
    EXPECT_NE(first, second);
    EXPECT_EQ(boxesIn(scene()), 2);
    EXPECT_EQ(second->getMessageLabel()->getString(), "Two");
    frames(20);
    EXPECT_EQ(boxesIn(scene()), 1);
    EXPECT_EQ(second->getParent(), scene());
}

TEST_F(StatusBoxControllerTest, TwoTypeThreeMessagesKeepOneBoxAndRestartItsTimer) {
    controller()->statusShow(kIcon, "One", 3, 0.5f);
    frames(20 + 24);  // popped in, then 0.4 s of its time gone
    StatusBoxLayer* box = controller()->getBox();
    controller()->statusShow(kIcon, "Two", 3, 0.5f);
    EXPECT_EQ(controller()->getBox(), box);
    EXPECT_EQ(boxesIn(scene()), 1);
    EXPECT_EQ(box->getMessageLabel()->getString(), "Two");
    frames(24);  // 0.4 s: over the first message's time, not the second's
    EXPECT_TRUE(controller()->getIsShowing());
    frames(12);
    EXPECT_FALSE(controller()->getIsShowing());
}

TEST_F(StatusBoxControllerTest, ADurationOfZeroKeepsTheBoxUntilDismissed) {
    controller()->statusShow(kIcon, "Stay", 2, 0);
    frames(180);
    EXPECT_TRUE(controller()->getIsShowing());
    EXPECT_EQ(boxesIn(scene()), 1);
    controller()->statusDismiss();
    frames(20);
    EXPECT_EQ(boxesIn(scene()), 0);
    controller()->statusDismiss();  // nothing showing: nothing happens
}

// The running scene holds the box only while it lives; the controller must not act on a freed box.
TEST_F(StatusBoxControllerTest, ASceneChangeWhileTheBoxIsUpLeavesTheControllerWorking) {
    controller()->statusShow(kIcon, "Before", 2, 0.5f);
    frames(20);
    director()->replaceScene(cocos2d::Scene::create());
    frames(2);
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    frames(40);  // the timer runs out and dismisses the box of the old scene
    EXPECT_FALSE(controller()->getIsShowing());

    controller()->statusShow(kIcon, "After", 2, 0);
    EXPECT_EQ(controller()->getBox()->getParent(), director()->getRunningScene());
    frames(20);
}

// A bundle without the box's art (and so without the icon): the box still pops in with its text in
// the middle of the window and leaves on time, and the log names both missing frames.
TEST_F(StatusBoxControllerTest, WithoutItsArtTheBoxStillShowsItsTextAndTheLogNamesTheFrames) {
    loadSheetsWithout("UIAtlas.plist");
    testing::internal::CaptureStdout();
    controller()->statusShow(kIcon, "Pencil", 2, 0.5f);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("'UIAtlas/StatusBox-Bg.png'"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("'") + kIcon + "'"), std::string::npos) << log;
    StatusBoxLayer* box = controller()->getBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), scene());

    frames(20);
    const cctest::RgbaImage frame = readFrame();
    int lit = 0;
    for (int y = 150; y <= 170; ++y) {
        for (int x = 200; x <= 280; ++x) lit += isColor(frame, x, y, 0, 0, 0) ? 0 : 1;
    }
    EXPECT_GT(lit, 0) << "no text drawn at the window's middle";

    frames(45);
    EXPECT_FALSE(controller()->getIsShowing());
    frames(20);
    EXPECT_EQ(boxesIn(scene()), 0);
}

struct LayoutCase {
    const char* name;
    const char* icon;
    bool hasIcon;
};

class StatusBoxLayoutTest : public StatusBoxControllerTest,
                            public ::testing::WithParamInterface<LayoutCase> {};

// A text with an icon stands under it, the pair centred; a text alone is centred whether no icon was
// named or the named one cannot be found.
TEST_P(StatusBoxLayoutTest, TheContentIsCentredInTheBox) {
    controller()->statusShow(GetParam().icon, "Hello", 2, 0);
    StatusBoxLayer* box = controller()->getBox();
    const cocos2d::Size size = box->getContentSize();
    StyledLabelTTF* label = box->getMessageLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getPositionX(), size.width * 0.5f);
    ASSERT_EQ(box->getIconSprite() != nullptr, GetParam().hasIcon);
    if (!GetParam().hasIcon) {
        EXPECT_FLOAT_EQ(label->getPositionY(), size.height * 0.5f);
        return;
    }
    cocos2d::Sprite* icon = box->getIconSprite();
    const float labelHeight = label->getContentSize().height;
    const float iconHeight = icon->getContentSize().height;
    EXPECT_FLOAT_EQ(icon->getPositionY() - iconHeight * 0.5f, label->getPositionY() + labelHeight * 0.5f);
    EXPECT_NEAR(label->getPositionY() - labelHeight * 0.5f + (labelHeight + iconHeight) * 0.5f,
                size.height * 0.5f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Icons, StatusBoxLayoutTest,
                         ::testing::Values(LayoutCase{"Frame", kIcon, true}, LayoutCase{"Empty", "", false},
                                           LayoutCase{"Unknown", "no_such_icon.png", false}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

}  // namespace
