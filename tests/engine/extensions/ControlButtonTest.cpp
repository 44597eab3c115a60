/*
 * Drives the extension button with scripted touches and frames and checks the events it sends, its
 * zoom, its layout and its look in each state. The fixture puts one button in the middle of the
 * scene and registers a recorder for its events, so a test can compare the whole sequence as
 * numbers. The zoom runs as an action, so frames must be stepped before its scale is read. Drawing
 * is checked through pixels read from a rendered frame. Parameterised cases cover touches the
 * button has to leave to other listeners.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/SpriteFrame.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "engine/extensions/ControlFixture.h"
#include "extensions/ControlButton.h"
#include "ui/Scale9Sprite.h"

using cocos2d::Size;
using cocos2d::Vec2;
using cocos2d::extension::Control;
using cocos2d::extension::ControlButton;
using cocos2d::ui::Scale9Sprite;

namespace {

constexpr Control::State kNormal = Control::State::NORMAL;
constexpr Control::State kHighlighted = Control::State::HIGH_LIGHTED;

// A 100 x 20 title "OK" on an empty nine-slice background, centred in the 480 x 320 frame.
class ControlButtonTest : public UIFixture {
protected:
    ControlButton* button = nullptr;
    FixedLabel* label = nullptr;
    Recorder recorder;

    // The base fixture goes first because it provides the scene the button is added to.
    void SetUp() override {
        UIFixture::SetUp();
        label = FixedLabel::create("OK", 100, 20);
        button = ControlButton::create(label, Scale9Sprite::create());
        // Stops the set-up here, since the lines below use the button.
        ASSERT_NE(button, nullptr);
        button->setPosition(240, 160);
        scene()->addChild(button);
        // The mask has the nine lowest bits set, and the recorder stores each event as its bit
        // value. In these tests 1 is a press, 2 a drag inside, 4 a drag outside, 8 a drag back in,
        // 16 a drag out, 32 a release inside, 64 a release outside and 128 a cancelled touch.
        button->addTargetWithActionForControlEvents(&recorder, cccontrol_selector(Recorder::onFirst), events(0x1ff));
    }

    // A nine-slice background of one colour.
    Scale9Sprite* solid(const std::string& key, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> rgba;
        // Sixteen equal opaque pixels make up the 4 x 4 texture.
        for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        auto* frame = cocos2d::SpriteFrame::createWithTexture(texture(key, 4, 4, rgba), cocos2d::Rect(0, 0, 4, 4));
        return Scale9Sprite::createWithSpriteFrame(frame);
    }

    // Runs the frames that cover the zoom's 0.05 s.
    void finishZoom() {
        // One of the four frames only starts the action, as its first tick adds no time.
        for (int i = 0; i < 4; ++i) stepFrame();
    }
};

TEST_F(ControlButtonTest, PressDragOutBackInAndReleaseSendsTheEventsAndZooms) {
    down(240, 160);
    finishZoom();
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);

    // 140 above the centre is far beyond the 24 high button, so this move leaves it and shrinks it
    // again.
    move(240, 300);
    finishZoom();
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    // A second move outside is reported as a drag outside, 4, and not as another exit.
    move(240, 310);

    move(240, 161);
    finishZoom();
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    move(241, 161);

    up(241, 161);
    finishZoom();
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    // In order: press, drag out, drag outside, drag back in, drag inside, release inside.
    EXPECT_EQ(recorder.events(), (std::vector<int>{1, 16, 4, 8, 2, 32}));
}

TEST_F(ControlButtonTest, TheZoomTakesItsDurationOnTheScriptedClock) {
    down(240, 160);
    stepFrame(0.0f);  // the action starts on the first tick after it was run
    stepFrame(0.025f);
    // Half of the 0.05 s has passed, so half of the extra 0.1 is reached.
    EXPECT_NEAR(button->getScale(), 1.05f, 0.001f);
    stepFrame(0.025f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
}

TEST_F(ControlButtonTest, ReleaseOutsideAndCancelSendTheirEvents) {
    down(240, 160);
    move(10, 10);
    up(10, 10);
    down(240, 160);
    cancel(240, 160);
    // The first touch gives press, drag out and release outside; the second gives press and
    // cancel.
    EXPECT_EQ(recorder.events(), (std::vector<int>{1, 16, 64, 1, 128}));
    EXPECT_EQ(button->getState(), kNormal);
}

TEST_F(ControlButtonTest, ASelectedButtonSendsNoDragEventsAndDoesNotZoom) {
    // Selection silences the drag events and the zoom, but the press and the release inside still
    // arrive.
    button->setSelected(true);
    down(240, 160);
    finishZoom();
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    move(240, 300);
    move(240, 161);
    finishZoom();
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    up(240, 161);
    EXPECT_EQ(recorder.events(), (std::vector<int>{1, 32}));
}

TEST_F(ControlButtonTest, TheZoomedButtonHasALargerHitArea) {
    // 116 wide: the right edge is at 298, 1.1 times larger it reaches 303.8.
    down(240, 160);
    finishZoom();
    // Without the zoom this point would lie 4 beyond the edge, and the touch would report 16 and
    // 64 instead of 2 and 32.
    move(302, 160);
    up(302, 160);
    EXPECT_EQ(recorder.events(), (std::vector<int>{1, 2, 32}));
}

// One way to make the button refuse a touch: the name becomes the test's suffix, arrange changes
// the button, and at is the point that is tapped.
struct RefusalCase {
    std::string name;
    std::function<void(ControlButton*)> arrange;
    Vec2 at;
};

// Deriving from the ordinary fixture keeps its set-up, so each case starts with the same button
// and recorder.
class ControlButtonRefusal : public ControlButtonTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ControlButtonRefusal, LeavesTheTouchToTheListenersBelow) {
    int below = 0;
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](cocos2d::Touch*, cocos2d::Event*) {
        ++below;
        return true;
    };
    // Listeners with a positive fixed priority come after those tied to scene nodes, so this one
    // hears a touch only if the button did not claim it.
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // The extra parent lets the hidden_parent case hide something other than the whole scene.
    auto* holder = cocos2d::Node::create();
    scene()->addChild(holder);
    // Removal drops the parent's reference, so the button needs another one until the new parent
    // has taken it.
    button->retain();
    button->removeFromParent();
    holder->addChild(button);
    button->release();
    // Must follow the move to the new parent, because one case reaches it through getParent.
    GetParam().arrange(button);

    tap(GetParam().at.x, GetParam().at.y);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(below, 1);
    // The listener belongs to no node and its callback refers to a local variable, so it has to go
    // before the test returns.
    director()->getEventDispatcher()->removeEventListener(listener);
}

// The last three cases tap the centre, so the refusal comes from the button's condition and not
// from the position. Names become part of the test name, which allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlButtonRefusal,
    ::testing::Values(RefusalCase{"outside", [](ControlButton*) {}, Vec2(20, 20)},
                      RefusalCase{"disabled", [](ControlButton* b) { b->setEnabled(false); }, Vec2(240, 160)},
                      RefusalCase{"hidden", [](ControlButton* b) { b->setVisible(false); }, Vec2(240, 160)},
                      RefusalCase{"hidden_parent", [](ControlButton* b) { b->getParent()->setVisible(false); },
                                  Vec2(240, 160)}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(ControlButtonTest, AnAcceptedTouchReachesNoListenerBelow) {
    int below = 0;
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    // The counter is raised first, so the comparison is true and the listener would claim any
    // touch that got this far.
    listener->onTouchBegan = [&](cocos2d::Touch*, cocos2d::Event*) { return ++below > 0; };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    tap(240, 160);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(recorder.events(), (std::vector<int>{1, 32}));
    director()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(ControlButtonTest, TheBackgroundFollowsTheTitleOrThePreferredSize) {
    // The title's 100 x 20 plus margins of 8 and 2 on each side.
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(116, 24));
    EXPECT_EQ(button->getContentSize(), Size(116, 24));

    // Asking for a size switches off the fitting to the title; a zero size, further down, switches
    // it on again.
    button->setPreferredSize(Size(200, 50));
    EXPECT_FALSE(button->doesAdjustBackgroundImage());
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(200, 50));
    EXPECT_EQ(button->getContentSize(), Size(200, 50));

    button->setPreferredSize(Size::ZERO);
    EXPECT_TRUE(button->doesAdjustBackgroundImage());
    button->setMargins(20, 10);
    // 100 + 2 * 20 by 20 + 2 * 10, with title and background both centred at half of that.
    EXPECT_EQ(button->getContentSize(), Size(140, 40));
    EXPECT_EQ(button->getBackgroundSprite()->getPosition(), Vec2(70, 20));
    EXPECT_EQ(label->getPosition(), Vec2(70, 20));
}

TEST_F(ControlButtonTest, WithoutAdjustmentTheBackgroundKeepsItsSizeAndFillsMissingSidesFromTheTitle) {
    button->setAdjustBackgroundImage(false);
    button->setMargins(20, 10);
    // The margins have no effect while fitting is off, so the size from the set-up stays.
    EXPECT_EQ(button->getContentSize(), Size(116, 24));

    // A side of 0 counts as missing and is taken from the title without margins, here 100; the
    // given height of 30 is kept.
    button->getBackgroundSprite()->setPreferredSize(Size(0, 30));
    button->needsLayout();
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(100, 30));
    EXPECT_EQ(button->getContentSize(), Size(100, 30));
}

TEST_F(ControlButtonTest, AnEmptyTitleForAStateFallsBackToTheNormalTitle) {
    button->setTitleForState("Hi", kHighlighted);
    down(240, 160);
    // The highlighted state has no label of its own, so the normal label shows that state's text
    // until the release.
    EXPECT_EQ(label->getString(), "Hi");
    up(240, 160);
    EXPECT_EQ(label->getString(), "OK");

    button->setTitleForState("", kHighlighted);
    // An empty title counts as none, so both the query and the pressed button go back to the
    // normal text.
    EXPECT_EQ(button->getTitleForState(kHighlighted), "OK");
    down(240, 160);
    EXPECT_EQ(label->getString(), "OK");
    EXPECT_EQ(button->getCurrentTitle(), "OK");
}

TEST_F(ControlButtonTest, AStateWithoutItsOwnLookShowsTheNormalOne) {
    Scale9Sprite* normal = button->getBackgroundSprite();
    // The lookup returns the normal state's own object, not a copy.
    EXPECT_EQ(button->getBackgroundSpriteForState(kHighlighted), normal);
    EXPECT_EQ(button->getTitleLabelForState(kHighlighted), label);
    EXPECT_EQ(button->getTitleColorForState(kHighlighted), cocos2d::Color3B::WHITE);

    Scale9Sprite* pressedLook = solid("pressed", 0, 0, 255);
    FixedLabel* pressedTitle = FixedLabel::create("Go", 50, 10);
    button->setBackgroundSpriteForState(pressedLook, kHighlighted);
    button->setTitleLabelForState(pressedTitle, kHighlighted);
    button->setTitleColorForState(cocos2d::Color3B::RED, kHighlighted);
    // The press enters the highlighted state, which swaps which background and title are visible.
    down(240, 160);
    EXPECT_TRUE(pressedLook->isVisible());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressedTitle->isVisible());
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(pressedTitle->getColor(), cocos2d::Color3B::RED);
    // The layout follows the visible title: 50 + 2 * 8 by 10 + 2 * 2.
    EXPECT_EQ(button->getContentSize(), Size(66, 14));
}

TEST_F(ControlButtonTest, ADisabledButtonShowsItsDisabledLookUntilEnabledAgain) {
    Scale9Sprite* normal = button->getBackgroundSprite();
    Scale9Sprite* disabledLook = solid("disabled", 128, 128, 128);
    button->setBackgroundSpriteForState(disabledLook, Control::State::DISABLED);
    button->setTitleForState("Off", Control::State::DISABLED);

    button->setEnabled(false);
    EXPECT_EQ(button->getState(), Control::State::DISABLED);
    EXPECT_TRUE(disabledLook->isVisible());
    EXPECT_FALSE(normal->isVisible());
    // Only the background was given for this state, so the normal label carries the disabled text.
    EXPECT_EQ(label->getString(), "Off");

    button->setEnabled(true);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(disabledLook->isVisible());
    EXPECT_EQ(label->getString(), "OK");
}

TEST_F(ControlButtonTest, ABackgroundAddedAfterThePreferredSizeTakesThatSize) {
    button->setPreferredSize(Size(200, 50));
    Scale9Sprite* pressedLook = solid("pressed", 0, 0, 255);
    button->setBackgroundSpriteForState(pressedLook, kHighlighted);
    down(240, 160);
    EXPECT_TRUE(pressedLook->isVisible());
    // The sprite's own frame is 4 x 4, so this size comes from the button's stored preference.
    EXPECT_EQ(pressedLook->getContentSize(), Size(200, 50));
    EXPECT_EQ(button->getContentSize(), Size(200, 50));
}

TEST_F(ControlButtonTest, ThePressedBackgroundIsDrawnWhileTheFingerIsDown) {
    button->setBackgroundSpriteForState(solid("normal", 255, 0, 0), kNormal);
    button->setBackgroundSpriteForState(solid("pressed", 0, 0, 255), kHighlighted);
    button->setPreferredSize(Size(200, 50));
    // The zoom would enlarge the box while pressed, so it is switched off to keep the drawn area
    // fixed.
    button->setZoomOnTouchDown(false);

    stepFrame();
    cctest::RgbaImage idle = readFrame();
    EXPECT_TRUE(isColor(idle, 240, 160, 255, 0, 0));
    // Centred at (240, 160), the box spans x 140 to 340 and y 135 to 185, so this is just inside a
    // corner and x 138 is just outside.
    EXPECT_TRUE(isColor(idle, 141, 136, 255, 0, 0));
    EXPECT_TRUE(isColor(idle, 138, 160, 0, 0, 0)) << "nothing drawn outside the 200 x 50 box";

    down(240, 160);
    // The new look reaches the pixels only once another frame has been drawn.
    stepFrame();
    EXPECT_TRUE(isColor(readFrame(), 240, 160, 0, 0, 255));
    up(240, 160);
    stepFrame();
    EXPECT_TRUE(isColor(readFrame(), 240, 160, 255, 0, 0));
}

TEST_F(ControlButtonTest, ColourAndOpacityReachEveryStatesLook) {
    Scale9Sprite* pressedLook = solid("pressed", 0, 0, 255);
    button->setBackgroundSpriteForState(pressedLook, kHighlighted);
    button->setColor(cocos2d::Color3B(10, 20, 30));
    button->setOpacity(128);
    // This sprite belongs to a state that is not showing, so the colour is passed to each state's
    // look and not just to the current one.
    EXPECT_EQ(pressedLook->getColor(), cocos2d::Color3B(10, 20, 30));
    EXPECT_EQ(pressedLook->getOpacity(), 128);
    EXPECT_EQ(label->getOpacity(), 128);
}

TEST_F(ControlButtonTest, ReplacingAStatesLabelRemovesTheOldOne) {
    FixedLabel* replacement = FixedLabel::create("New", 40, 10);
    button->setTitleLabelForState(replacement, kNormal);
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_EQ(replacement->getParent(), button);
    EXPECT_EQ(button->getTitleLabel(), replacement);
    button->setTitleLabelForState(replacement, kNormal);  // the same label again stays alive
    EXPECT_EQ(replacement->getParent(), button);
    // The new title's 40 x 10 with the same margins of 8 and 2 on each side.
    EXPECT_EQ(button->getContentSize(), Size(56, 14));
}

TEST_F(ControlButtonTest, CreationFailsWithoutATextLabelOrABackground) {
    // Each refused creation reports its reason on standard output, which is captured so the
    // message can be checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ControlButton::create(nullptr, Scale9Sprite::create()), nullptr);
    // A plain node is refused like a null title, because it carries no text.
    EXPECT_EQ(ControlButton::create(cocos2d::Node::create(), Scale9Sprite::create()), nullptr);
    EXPECT_EQ(ControlButton::create(FixedLabel::create("x", 1, 1), nullptr), nullptr);
    EXPECT_EQ(ControlButton::create(nullptr), nullptr);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ControlButton: a text label and a background sprite are required"), std::string::npos);
}

TEST_F(ControlButtonTest, TheOtherInitialisersMakeASystemFontTitle) {
    ControlButton* plain = ControlButton::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTitleTTFForState(kNormal), "Helvetica");
    // The highlighted state has no label of its own, so it answers with the normal one's size.
    EXPECT_EQ(plain->getTitleTTFSizeForState(kHighlighted), 12);
    EXPECT_TRUE(plain->doesAdjustBackgroundImage());

    ControlButton* background = ControlButton::create(Scale9Sprite::create());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getTitleTTFForState(kNormal), "Arial");
    // A button made from a background alone keeps that background's size, unlike the plain one
    // above.
    EXPECT_FALSE(background->doesAdjustBackgroundImage());
    background->setTitleTTFSizeForState(20, kNormal);
    EXPECT_EQ(background->getTitleTTFSizeForState(kNormal), 20);

    EXPECT_EQ(button->getTitleTTFForState(kNormal), "") << "a label that is not a system-font label";
    EXPECT_EQ(button->getTitleTTFSizeForState(kNormal), 0);
    EXPECT_EQ(button->getTitleBMFontForState(kNormal), "");
}

}  // namespace
