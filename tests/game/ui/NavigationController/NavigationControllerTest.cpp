// The real screen stack in a running scene: screens of different colours slide on scripted frames,
// the hooks come in their order, and the top bar's back button is tapped through the GL view.
#include "game/ui/NavigationController/NavigationController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "base/__Array.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/CCUIControlButton.h"
#include "game/ui/NavigationController/NavigationPropertyProtocol.h"
#include "game/ui/NavigationController/NavigationTopBar.h"
#include "game/view/screens/AbstractScreen.h"
#include "game/view/screens/ScreenManager.h"
#include "ui/Scale9Sprite.h"

namespace {

using Trace = std::vector<std::string>;

// A full-window screen of one colour that writes its hooks into a trace as "<hook> <name>".
class ColourScreen : public AbstractScreen {
public:
    // Returns an autoreleased screen, so the caller has to hold it or hand it to an owner before
    // the current frame's pool is drained. The colour layer fills the window by default, which
    // lets a single pixel tell which screen is showing.
    static ColourScreen* create(const std::string& name, const cocos2d::Color3B& colour, Trace* trace) {
        auto* screen = new ColourScreen(name, trace);
        screen->init();
        screen->addChild(cocos2d::LayerColor::create(cocos2d::Color4B(colour.r, colour.g, colour.b, 255)));
        screen->autorelease();
        return screen;
    }

    void screenWillAppear() override { record("willAppear"); }
    void screenDidAppear() override { record("didAppear"); }
    void screenWillDisappear() override { record("willDisappear"); }
    void screenDidDisappear() override { record("didDisappear"); }
    void backButtonHandler(cocos2d::Ref*) override {}

protected:
    // The trace is borrowed and must outlive the screen, as its hooks write to it whenever the
    // stack calls them.
    ColourScreen(std::string name, Trace* trace) : m_name(std::move(name)), m_trace(trace) {}

private:
    void record(const char* hook) { m_trace->push_back(std::string(hook) + " " + m_name); }

    std::string m_name;
    Trace* m_trace;
};

// A screen that asks for the top bar with a title and no left item.
class BarScreen : public ColourScreen, public NavigationPropertyProtocol {
public:
    // The title is retained on top of any parent's hold, because the bar adds and removes it as
    // screens change and the screen must be able to offer it again when it comes back. The
    // destructor gives that hold back and counts on this function having set the title.
    static BarScreen* create(const std::string& name, const cocos2d::Color3B& colour, Trace* trace) {
        auto* screen = new BarScreen(name, trace);
        screen->init();
        screen->addChild(cocos2d::LayerColor::create(cocos2d::Color4B(colour.r, colour.g, colour.b, 255)));
        screen->title = cocos2d::Node::create();
        screen->title->retain();
        screen->autorelease();
        return screen;
    }
    ~BarScreen() override { title->release(); }

    bool wantsTopBar() override { return true; }
    cocos2d::Node* getTopBarTitleNode() override { return title; }
    // With no left item of its own, a screen above another one gets the bar's default back button,
    // which the tests below look up and tap.
    cocos2d::Node* getTopBarLeftNode() override { return nullptr; }
    cocos2d::Node* getTopBarRightNode() override { return nullptr; }

    cocos2d::Node* title = nullptr;

private:
    BarScreen(const std::string& name, Trace* trace) : ColourScreen(name, trace) {}
};

const cocos2d::Color3B kRed(255, 0, 0);
const cocos2d::Color3B kGreen(0, 255, 0);
const cocos2d::Color3B kBlue(0, 0, 255);

class NavigationControllerTest : public BundleUIFixture {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        nav = NavigationController::sharedController();
        ASSERT_NE(nav, nullptr);
        // The controller is shared, so the fixture takes its own hold to keep the pointer valid
        // until TearDown lets go of it.
        nav->retain();
        // The root has to be in the running scene, since actions such as a slide advance only on
        // running nodes.
        scene()->addChild(nav->getRootNode());
    }
    void TearDown() override {
        nav->getRootNode()->removeFromParent();
        nav->release();
        kept.clear();
        BundleUIFixture::TearDown();
    }

    // The screen manager's registry keeps screens alive; here the test does.
    ColourScreen* screen(const std::string& name, const cocos2d::Color3B& colour) {
        // Held for the whole test, so a screen can still be inspected after the stack has let go
        // of it.
        return held(ColourScreen::create(name, colour, &trace));
    }
    template <class T>
    T* held(T* node) {
        kept.pushBack(node);
        return node;
    }

    // Runs frames of 1/60 s until the time has passed.
    void run(float seconds) {
        // Goes on until the time is reached or passed, so it tends to overshoot: run(0.07f) steps
        // five frames, about 0.083 s, and run(0.12f) eight.
        for (float t = 0; t < seconds; t += 1.0f / 60) stepFrame();
    }
    // Reads the frame drawn last, at half the window's height, and does not step one itself. A
    // test that has just changed the stack must call stepFrame() first.
    bool shows(int x, const cocos2d::Color3B& colour) {
        return isColor(readFrame(), x, 160, colour.r, colour.g, colour.b);
    }

    NavigationController* nav = nullptr;
    Trace trace;
    cocos2d::Vector<cocos2d::Node*> kept;
};

// There is no screen to slide over, so the request for animation is ignored: both hooks come
// inside the call and the stack is free again at once.
TEST_F(NavigationControllerTest, TheFirstPushShowsAtOnceAtTheOrigin) {
    ColourScreen* red = screen("red", kRed);
    nav->pushNode(red, true);
    EXPECT_EQ(trace, (Trace{"willAppear red", "didAppear red"}));
    EXPECT_FALSE(nav->isBusy());
    EXPECT_EQ(red->getPosition(), cocos2d::Vec2::ZERO);
    EXPECT_EQ(red->getParent(), nav->getRootNode());
    stepFrame();
    EXPECT_TRUE(shows(240, kRed));
}

TEST_F(NavigationControllerTest, AnAnimatedPushSlidesTheNewScreenInFromTheRight) {
    ColourScreen* red = screen("red", kRed);
    ColourScreen* green = screen("green", kGreen);
    nav->pushNode(red, false);
    stepFrame();
    trace.clear();

    nav->pushNode(green, true);
    EXPECT_EQ(trace, (Trace{"willDisappear red", "willAppear green"}));
    EXPECT_TRUE(nav->isBusy());
    run(0.05f);
    // Halfway through, the old screen still covers the left edge and the new one has reached the
    // right edge. The two "did" hooks have to wait until the slide is over.
    EXPECT_TRUE(shows(10, kRed));
    EXPECT_TRUE(shows(470, kGreen));
    EXPECT_EQ(trace.size(), 2u);

    run(0.07f);
    EXPECT_EQ(trace, (Trace{"willDisappear red", "willAppear green", "didDisappear red", "didAppear green"}));
    EXPECT_FALSE(nav->isBusy());
    EXPECT_EQ(red->getParent(), nullptr);
    // The old screen has left the root, and since neither screen asks for the top bar, the new one
    // is its only child.
    EXPECT_EQ(nav->getRootNode()->getChildrenCount(), 1);
    stepFrame();
    for (int x : {10, 240, 470}) EXPECT_TRUE(shows(x, kGreen)) << x;
}

// The stack itself keeps no queue. Push, pop and replace are each refused during a slide, the last
// with an empty array and not null, and the count is still 2 after the slide, so nothing was put
// off until later.
TEST_F(NavigationControllerTest, ARequestMidSlideIsDroppedByTheStack) {
    nav->pushNode(screen("red", kRed), false);
    nav->pushNode(screen("green", kGreen), true);
    nav->pushNode(screen("blue", kBlue), true);
    EXPECT_EQ(nav->popNode(true), nullptr);
    EXPECT_EQ(nav->setNode(screen("blue", kBlue), NodeTransitionNone)->count(), 0);
    run(0.12f);
    EXPECT_EQ(nav->getNodeList()->count(), 2);
}

TEST_F(NavigationControllerTest, APushAskedForMidSlideThroughTheScreenManagerRunsWhenTheSlideEnds) {
    ScreenManager manager;
    // Init attaches the root to the manager's own scene, and a node can have only one parent.
    nav->getRootNode()->removeFromParent();
    ASSERT_TRUE(manager.init(nav, cocos2d::Node::create()));
    // The factories capture nothing, so they reach the test's trace through a static pointer. It
    // is cleared at the end because the trace dies with the fixture while the static does not.
    static Trace* managerTrace = nullptr;
    managerTrace = &trace;
    manager.registerScreen(
        ScreenID::ID(1), []() -> AbstractScreen* { return ColourScreen::create("red", kRed, managerTrace); });
    manager.registerScreen(ScreenID::ID(2), []() -> AbstractScreen* {
        return ColourScreen::create("green", kGreen, managerTrace);
    });
    manager.registerScreen(ScreenID::ID(3), []() -> AbstractScreen* {
        return ColourScreen::create("blue", kBlue, managerTrace);
    });
    // The manager attaches the root to its own scene; show it in the running one.
    nav->getRootNode()->removeFromParent();
    scene()->addChild(nav->getRootNode());

    manager.pushScreen(1, false);
    manager.pushScreen(2, true);
    run(0.05f);
    // The second screen is still sliding, so the manager keeps this request and sends it on once
    // the stack is free. The 0.3 s that follow cover the rest of that slide and the whole of the
    // next.
    manager.pushScreen(3, true);
    EXPECT_EQ(manager.pendingRequestCount(), 1u);
    run(0.3f);
    EXPECT_EQ(manager.pendingRequestCount(), 0u);
    EXPECT_EQ(nav->getNodeList()->count(), 3);
    stepFrame();
    EXPECT_TRUE(shows(240, kBlue));
    manager.clearScreen();
    managerTrace = nullptr;
}

TEST_F(NavigationControllerTest, AnAnimatedPopBringsTheLowerScreenInFromTheLeft) {
    ColourScreen* red = screen("red", kRed);
    ColourScreen* green = screen("green", kGreen);
    nav->pushNode(red, false);
    nav->pushNode(green, false);
    trace.clear();

    // The popped screen is returned at once although it is still sliding out. The "did" hooks and
    // its removal from the root come later.
    EXPECT_EQ(nav->popNode(true), green);
    EXPECT_EQ(trace, (Trace{"willDisappear green", "willAppear red"}));
    run(0.05f);
    EXPECT_TRUE(shows(10, kRed));
    EXPECT_TRUE(shows(470, kGreen));
    run(0.07f);
    EXPECT_EQ(trace, (Trace{"willDisappear green", "willAppear red", "didDisappear green", "didAppear red"}));
    EXPECT_EQ(green->getParent(), nullptr);
    EXPECT_EQ(red->getPosition(), cocos2d::Vec2::ZERO);
    stepFrame();
    EXPECT_TRUE(shows(470, kRed));
}

TEST_F(NavigationControllerTest, APopWithOneScreenReturnsNullAndCallsNoHook) {
    nav->pushNode(screen("red", kRed), false);
    trace.clear();
    EXPECT_EQ(nav->popNode(true), nullptr);
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(nav->isBusy());
}

// Replacing empties the stack from the top down, so the removed array runs blue, green, red and
// the logged counts fall 2, 1, 0. Green was covered the whole time and hears nothing.
TEST_F(NavigationControllerTest, ReplacingThreeScreensLogsEachRemovalAndOnlyTheOldTopHearsItsHooks) {
    ColourScreen* red = screen("red", kRed);
    ColourScreen* green = screen("green", kGreen);
    ColourScreen* blue = screen("blue", kBlue);
    nav->pushNode(red, false);
    nav->pushNode(green, false);
    nav->pushNode(blue, false);
    trace.clear();

    ColourScreen* fresh = screen("fresh", kRed);
    testing::internal::CaptureStdout();
    cocos2d::__Array* removed = nav->setNode(fresh, NodeTransitionNone);
    const std::string log = testing::internal::GetCapturedStdout();
    // The trace is a debug build's only: an optimised build (`make run`) prints nothing.
#ifndef NDEBUG
    EXPECT_EQ(log,
              "Remove: nodeList->count(): 2\nRemove: nodeList->count(): 1\nRemove: nodeList->count(): 0\n");
#else
    EXPECT_EQ(log, "");
#endif
    ASSERT_EQ(removed->count(), 3);
    EXPECT_EQ(removed->getObjectAtIndex(0), blue);
    EXPECT_EQ(removed->getObjectAtIndex(2), red);
    EXPECT_EQ(trace,
              (Trace{"willDisappear blue", "willAppear fresh", "didDisappear blue", "didAppear fresh"}));
    EXPECT_EQ(nav->getNodeList()->count(), 1);
}

// Null must neither make the stack busy nor add an entry. The replace answers with an empty array,
// so callers can read its count without a check.
TEST_F(NavigationControllerTest, ANullScreenIsRefusedWithALogLine) {
    testing::internal::CaptureStdout();
    nav->pushNode(nullptr, true);
    EXPECT_EQ(nav->setNode(nullptr, NodeTransitionPush)->count(), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("null screen"), std::string::npos) << log;
    EXPECT_FALSE(nav->isBusy());
    EXPECT_EQ(nav->getNodeList()->count(), 0);
}

TEST_F(NavigationControllerTest, WithoutAScreenThatAsksTheTopBarStaysAway) {
    nav->pushNode(screen("red", kRed), false);
    nav->pushNode(screen("green", kGreen), true);
    run(0.12f);
    EXPECT_EQ(nav->getTopBar()->getParent(), nullptr);
    EXPECT_FALSE(nav->isTopBarShown());
}

TEST_F(NavigationControllerTest, TopBarItemsComeInFromTheRightOnAPushAndTheDefaultBackButtonPops) {
    BarScreen* red = held(BarScreen::create("red", kRed, &trace));
    BarScreen* green = held(BarScreen::create("green", kGreen, &trace));
    nav->pushNode(red, false);
    EXPECT_TRUE(nav->isTopBarShown());
    NavigationTopBar* bar = nav->getTopBar();
    EXPECT_EQ(bar->getParent(), nav->getRootNode());
    // The bar rounds the middle to a whole point, so the expected value has to be rounded in the
    // same way.
    const float middle = std::round(bar->getMainBar()->getContentSize().width * 0.5f);
    EXPECT_FLOAT_EQ(red->title->getPositionX(), middle);

    nav->pushNode(green, true);
    EXPECT_GT(green->title->getPositionX(), middle);
    run(0.12f);
    EXPECT_FLOAT_EQ(green->title->getPositionX(), middle);
    // The bar has let go of the old title; reading it here works because the screen still holds
    // it.
    EXPECT_EQ(red->title->getParent(), nullptr);

    // The second screen got the default back button at the bar's left end.
    CCUIControlButton* back = nullptr;
    for (cocos2d::Node* child : bar->getMainBar()->getChildren()) {
        if (auto* button = dynamic_cast<CCUIControlButton*>(child)) back = button;
    }
    ASSERT_NE(back, nullptr);
    stepFrame();
    const cocos2d::Rect box = back->getBoundingBox();
    const cocos2d::Vec2 centre =
        back->getParent()->convertToWorldSpace(cocos2d::Vec2(box.getMidX(), box.getMidY()));
    trace.clear();
    tap(centre.x, centre.y);
    // Only the "will" hooks have come, which shows that the default button pops with a slide.
    EXPECT_EQ(trace, (Trace{"willDisappear green", "willAppear red"}));
    EXPECT_TRUE(nav->isBusy());
    run(0.12f);
    EXPECT_EQ(nav->getNodeList()->count(), 1);
    EXPECT_EQ(nav->getCurrentNode(), red);
}

TEST_F(NavigationControllerTest, AScreenWithoutTheBarAfterOneWithItSendsTheBarUpAndItsItemsAway) {
    BarScreen* red = held(BarScreen::create("red", kRed, &trace));
    nav->pushNode(red, false);
    NavigationTopBar* bar = nav->getTopBar();
    const float shownY = bar->getPositionY();
    // The bar rests at the top of the 320-high window. Hidden, it sits higher by exactly the
    // height of its main bar.
    EXPECT_FLOAT_EQ(shownY, 320);

    nav->pushNode(screen("green", kGreen), true);
    // The flag changes as soon as the push is made, while the bar is still on its way up.
    EXPECT_FALSE(nav->isTopBarShown());
    // 0.05 s up, then 0.1 s for the items to leave.
    run(0.2f);
    EXPECT_FLOAT_EQ(bar->getPositionY(), 320 + bar->getMainBar()->getContentSize().height);
    EXPECT_EQ(red->title->getParent(), nullptr);
    EXPECT_FALSE(bar->getIsInfoBarShown());

    // Back to the screen with the bar: its items come in from the left.
    nav->popNode(true);
    const float middle = std::round(bar->getMainBar()->getContentSize().width * 0.5f);
    EXPECT_LT(red->title->getPositionX(), middle);
    run(0.12f);
    EXPECT_FLOAT_EQ(red->title->getPositionX(), middle);
    EXPECT_FLOAT_EQ(bar->getPositionY(), shownY);
    EXPECT_TRUE(nav->isTopBarShown());
}

// A button on the screen itself that pops the stack at once, as a screen's own back button does.
class InstantPopper : public cocos2d::Ref {
public:
    // Reads the parent inside the handler, while the popped screen is still alive. After the tap
    // the popped pointer may be stale, so the test only compares it with null.
    void pop(cocos2d::Ref*, cocos2d::extension::Control::EventType) {
        popped = NavigationController::sharedController()->popNode(false);
        poppedParent = popped ? popped->getParent() : nullptr;
    }
    cocos2d::Node* popped = nullptr;
    cocos2d::Node* poppedParent = nullptr;
};

TEST_F(NavigationControllerTest, AScreenMayPopItselfFromItsOwnButtonWithTheStackAsItsOnlyOwner) {
    nav->pushNode(screen("red", kRed), false);
    // Not held by the test: the stack and the root are its only owners.
    ColourScreen* green = ColourScreen::create("green", kGreen, &trace);
    auto* button = CCUIControlButton::create(
        cocos2d::ui::Scale9Sprite::createWithSpriteFrameName("UIAtlas/NavBarButton-Back-Normal.png"));
    button->setPreferredSize(cocos2d::Size(80, 40));
    // Centred where the tap lands, and well clear of x 470, where the colour of the screen is
    // read.
    button->setPosition(240, 160);
    green->addChild(button, 1);
    InstantPopper popper;
    button->addTargetWithActionForControlEvents(&popper, cccontrol_selector(InstantPopper::pop),
                                                cocos2d::extension::Control::EventType::TOUCH_UP_INSIDE);
    // From here the stack owns the screen, and the frame that follows drains the pool. The pop
    // then runs inside a touch on the screen's own button, so the screen must survive until that
    // touch has been dealt with.
    nav->pushNode(green, false);
    stepFrame();
    ASSERT_TRUE(shows(470, kGreen));
    trace.clear();

    tap(240, 160);
    EXPECT_EQ(trace, (Trace{"willDisappear green", "willAppear red", "didDisappear green", "didAppear red"}));
    EXPECT_NE(popper.popped, nullptr);
    EXPECT_EQ(popper.poppedParent, nullptr);
    EXPECT_FALSE(nav->isBusy());
    stepFrame();
    EXPECT_TRUE(shows(240, kRed));
}

TEST_F(NavigationControllerTest, TheDefaultBackButtonPopsAScreenTheStackAloneHolds) {
    // Neither screen is held by the test, so once a frame has run the popped one has nothing but
    // the stack to keep it alive through its slide.
    nav->pushNode(BarScreen::create("red", kRed, &trace), false);
    nav->pushNode(BarScreen::create("green", kGreen, &trace), false);
    CCUIControlButton* back = nullptr;
    for (cocos2d::Node* child : nav->getTopBar()->getMainBar()->getChildren()) {
        if (auto* button = dynamic_cast<CCUIControlButton*>(child)) back = button;
    }
    ASSERT_NE(back, nullptr);
    stepFrame();
    const cocos2d::Rect box = back->getBoundingBox();
    const cocos2d::Vec2 centre =
        back->getParent()->convertToWorldSpace(cocos2d::Vec2(box.getMidX(), box.getMidY()));
    trace.clear();
    tap(centre.x, centre.y);
    run(0.2f);
    EXPECT_EQ(trace, (Trace{"willDisappear green", "willAppear red", "didDisappear green", "didAppear red"}));
    EXPECT_EQ(nav->getNodeList()->count(), 1);
    EXPECT_TRUE(shows(240, kRed));
}

// The scene holding the stack may be replaced while a screen slides; the stack keeps taking requests
// once its root is in the new scene.
TEST_F(NavigationControllerTest, ASceneChangeMidSlideLeavesTheStackWorking) {
    ColourScreen* red = screen("red", kRed);
    ColourScreen* green = screen("green", kGreen);
    nav->pushNode(red, false);
    nav->pushNode(green, true);
    run(0.05f);
    cocos2d::Scene* next = cocos2d::Scene::create();
    director()->replaceScene(next);
    // A replaced scene takes over with the next frame, so this step has to come before the root is
    // moved.
    stepFrame();
    // Taking the root out also cleans it up, which stops actions running on it and below it. The
    // slide must still come to its end: the stack free, the old screen removed and the new one at
    // the origin.
    nav->getRootNode()->removeFromParent();
    next->addChild(nav->getRootNode());
    run(0.12f);
    EXPECT_FALSE(nav->isBusy());
    EXPECT_EQ(red->getParent(), nullptr);
    EXPECT_EQ(green->getPosition(), cocos2d::Vec2::ZERO);
    nav->pushNode(screen("blue", kBlue), false);
    stepFrame();
    EXPECT_EQ(nav->getNodeList()->count(), 3);
    EXPECT_TRUE(shows(240, kBlue));
}

}  // namespace
