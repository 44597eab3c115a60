/*
 * Checks how the GL view maps a design area onto the window, and how it turns raw finger ids and
 * pixels into touches. The first part runs a table of window sizes and policies and compares
 * scale, viewport and visible area, including what the director and cameras receive. The second
 * part feeds fingers in, either as queued events or through the handle calls, and reads the
 * reports that listeners got. Finger ids are mapped to small slot numbers that last from began to
 * ended or cancelled, so each test has to lift or cancel the fingers it puts down.
 */
#include "platform/GLView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Camera.h"
#include "TouchRecorder.h"
#include "base/Director.h"
#include "base/Touch.h"
#include "platform/linux/GLViewImpl.h"
#include "support/EngineGLTest.h"

using namespace cocos2d;

namespace {

// --- Design resolution ---

struct PolicyCase {
    // Becomes the last part of the generated test name, so it must be unique in the table and made
    // of letters, digits or underscores.
    const char* name;
    float frameWidth, frameHeight;
    ResolutionPolicy policy;
    // From here on the fields are expected results for a requested design of 480 x 320.
    float scaleX, scaleY;
    // In window pixels. It may be larger than the window, with a negative origin, when the policy
    // crops.
    Rect viewport;
    // Differs from the requested size only where a policy fixes one side and derives the other
    // from the window.
    Size design;
    Size visibleSize;
    // In design units: the corner of the design area where the visible part starts, non-zero when
    // the edges are cropped.
    Vec2 visibleOrigin;
};

class ResolutionPolicyTest : public cctest::EngineGLTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(ResolutionPolicyTest, MapsTheDesignAreaOntoTheFrame) {
    const PolicyCase& c = GetParam();
    // The frame size must be set first, because setting it resets the design resolution.
    glView()->setFrameSize(c.frameWidth, c.frameHeight);
    glView()->setDesignResolutionSize(480, 320, c.policy);

    constexpr float kTolerance = 0.01f;
    EXPECT_NEAR(glView()->getScaleX(), c.scaleX, 1e-3f);
    EXPECT_NEAR(glView()->getScaleY(), c.scaleY, 1e-3f);
    const Rect& viewport = glView()->getViewPortRect();
    EXPECT_NEAR(viewport.origin.x, c.viewport.origin.x, kTolerance);
    EXPECT_NEAR(viewport.origin.y, c.viewport.origin.y, kTolerance);
    EXPECT_NEAR(viewport.size.width, c.viewport.size.width, kTolerance);
    EXPECT_NEAR(viewport.size.height, c.viewport.size.height, kTolerance);
    // Exact comparison is possible because the design sides in the table are whole numbers; the
    // other values carry fractions and need the tolerance.
    EXPECT_EQ(glView()->getDesignResolutionSize(), c.design);
    EXPECT_NEAR(glView()->getVisibleSize().width, c.visibleSize.width, kTolerance);
    EXPECT_NEAR(glView()->getVisibleSize().height, c.visibleSize.height, kTolerance);
    EXPECT_NEAR(glView()->getVisibleOrigin().x, c.visibleOrigin.x, kTolerance);
    EXPECT_NEAR(glView()->getVisibleOrigin().y, c.visibleOrigin.y, kTolerance);

    // The director works in the design size, and the cameras draw into the viewport.
    EXPECT_EQ(director()->getWinSize(), c.design);
    const experimental::Viewport& cameraViewport = Camera::getDefaultViewport();
    EXPECT_NEAR(cameraViewport._left, c.viewport.origin.x, kTolerance);
    EXPECT_NEAR(cameraViewport._bottom, c.viewport.origin.y, kTolerance);
    EXPECT_NEAR(cameraViewport._width, c.viewport.size.width, kTolerance);
    EXPECT_NEAR(cameraViewport._height, c.viewport.size.height, kTolerance);
}

// NoBorderTablet takes the larger of 2048 / 480 = 4.267 and 1536 / 320 = 4.8. The viewport is 480
// * 4.8 = 2304 wide and starts at (2048 - 2304) / 2 = -128, so 2048 / 4.8 = 426.667 units are
// visible, starting at 128 / 4.8 = 26.667. ShowAllTablet takes the smaller scale and leaves bars
// of 85.333 pixels. FixedHeightTablet needs 426.667 units of width, rounded up to 427, so its
// viewport is 2049.6 pixels wide and starts at -0.8.
const PolicyCase kPolicyCases[] = {
    {"NoBorderTablet", 2048, 1536, ResolutionPolicy::NO_BORDER, 4.8f, 4.8f, Rect(-128, 0, 2304, 1536),
     Size(480, 320), Size(426.667f, 320), Vec2(26.667f, 0)},
    {"NoBorderWidePhone", 1136, 640, ResolutionPolicy::NO_BORDER, 2.3667f, 2.3667f,
     Rect(0, -58.667f, 1136, 757.333f), Size(480, 320), Size(480, 270.423f), Vec2(0, 24.789f)},
    {"ShowAllTablet", 2048, 1536, ResolutionPolicy::SHOW_ALL, 4.2667f, 4.2667f,
     Rect(0, 85.333f, 2048, 1365.333f), Size(480, 320), Size(480, 320), Vec2(0, 0)},
    {"ExactFitTablet", 2048, 1536, ResolutionPolicy::EXACT_FIT, 4.2667f, 4.8f, Rect(0, 0, 2048, 1536),
     Size(480, 320), Size(480, 320), Vec2(0, 0)},
    {"FixedHeightTablet", 2048, 1536, ResolutionPolicy::FIXED_HEIGHT, 4.8f, 4.8f,
     Rect(-0.8f, 0, 2049.6f, 1536), Size(427, 320), Size(427, 320), Vec2(0, 0)},
    {"FixedWidthTablet", 2048, 1536, ResolutionPolicy::FIXED_WIDTH, 4.2667f, 4.2667f, Rect(0, 0, 2048, 1536),
     Size(480, 360), Size(480, 360), Vec2(0, 0)},
};

INSTANTIATE_TEST_SUITE_P(Policies, ResolutionPolicyTest, ::testing::ValuesIn(kPolicyCases),
                         [](const ::testing::TestParamInfo<PolicyCase>& info) { return info.param.name; });

class GLViewTest : public cctest::EngineGLTest {};

TEST_F(GLViewTest, ZeroDesignSideIsIgnoredAndFrameSizeResetsTheDesign) {
    glView()->setFrameSize(1136, 640);
    glView()->setDesignResolutionSize(480, 320, ResolutionPolicy::NO_BORDER);
    // A zero side would make the scale infinite. The whole call is ignored, so the policy it
    // carries is not taken over either.
    glView()->setDesignResolutionSize(0, 320, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(glView()->getResolutionPolicy(), ResolutionPolicy::NO_BORDER);
    glView()->setFrameSize(800, 600);
    // After a frame change the design equals the frame, one unit per pixel, until a new design is
    // set.
    EXPECT_EQ(glView()->getDesignResolutionSize(), Size(800, 600));
}

TEST_F(GLViewTest, ScissorInPointsRoundTrips) {
    glView()->setFrameSize(480, 320);
    glView()->setDesignResolutionSize(240, 160, ResolutionPolicy::SHOW_ALL);
    glEnable(GL_SCISSOR_TEST);
    glView()->setScissorInPoints(10, 20, 30, 40);
    EXPECT_TRUE(glView()->isScissorEnabled());
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // The frame is twice the design and the viewport starts at 0, so each number doubles: 10, 20,
    // 30, 40 become 20, 40, 60, 80. Reading the box back divides by the same scale.
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{20, 40, 60, 80}));
    const Rect back = glView()->getScissorRect();
    EXPECT_TRUE(back.equals(Rect(10, 20, 30, 40)));
    // Scissoring is switched on in GL directly, outside the view, so the test switches it off
    // itself.
    glDisable(GL_SCISSOR_TEST);
}

// --- Touches ---

class TouchIntakeTest : public cctest::EngineGLTest {
protected:
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        recorder.listen();
    }
    void TearDown() override {
        // No finger may outlive the test: the slots are shared by every view.
        EXPECT_TRUE(GLView::getAllTouches().empty());
        cctest::EngineGLTest::TearDown();
    }

    void inject(InputEvent::Type type, intptr_t id, float x, float y) {
        InputEvent event;
        event.type = type;
        event.touchId = id;
        event.x = x;
        event.y = y;
        gl().injectEvent(event);
    }

    TouchRecorder recorder;
    // A shorter name for the recorder's own list, so clearing it here clears the recorder. It must
    // be declared after the recorder it refers to.
    std::vector<TouchRecorder::Report>& reports = recorder.reports;
};

TEST_F(TouchIntakeTest, InjectedFingersKeepTheirSlotsAndTheSixteenthIsIgnoredForItsWholeLife) {
    constexpr int kFingers = 16;
    // All sixteen fingers are queued before one poll, yet every accepted finger gets a report of
    // its own. There are 15 slots, so finger 1015 gets none.
    for (int i = 0; i < kFingers; ++i) inject(InputEvent::Type::TouchBegan, 1000 + i, 10.0f * i, 5);
    glView()->pollEvents();
    ASSERT_EQ(reports.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(reports[i].code, EventTouch::EventCode::BEGAN);
        EXPECT_EQ(reports[i].ids, std::vector<int>{i});
    }

    reports.clear();
    // Reverse order makes the ignored finger 1015 come first and shows that a slot follows the
    // finger's id, not its place in the queue.
    for (int i = kFingers - 1; i >= 0; --i) inject(InputEvent::Type::TouchMoved, 1000 + i, 10.0f * i, 50);
    glView()->pollEvents();
    ASSERT_EQ(reports.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        // Moved in reverse order: finger 1014 first, each still in its own slot.
        EXPECT_EQ(reports[i].code, EventTouch::EventCode::MOVED);
        EXPECT_EQ(reports[i].ids, std::vector<int>{14 - i});
        EXPECT_EQ(reports[i].points[0], Vec2(10.0f * (14 - i), 50));
    }

    reports.clear();
    for (int i = 0; i < kFingers; ++i) inject(InputEvent::Type::TouchEnded, 1000 + i, 0, 0);
    glView()->pollEvents();
    EXPECT_EQ(reports.size(), 15u);
    EXPECT_TRUE(GLView::getAllTouches().empty());

    // Every slot is free again; the finger that was ignored is unknown now too.
    reports.clear();
    // The same id that was ignored before now takes slot 0, so being refused once leaves no mark
    // on it.
    inject(InputEvent::Type::TouchBegan, 1015, 1, 1);
    inject(InputEvent::Type::TouchEnded, 1015, 1, 1);
    glView()->pollEvents();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].ids, std::vector<int>{0});
}

TEST_F(TouchIntakeTest, SlotsAreReusedLowestFirstAndPreviousPointsFollowTheFinger) {
    glView()->setDesignResolutionSize(240, 160, ResolutionPolicy::SHOW_ALL);  // 2 pixels per design unit
    intptr_t ids[] = {7, 8};
    float xs[] = {100, 200};
    float ys[] = {60, 80};
    glView()->handleTouchesBegin(2, ids, xs, ys);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].ids, (std::vector<int>{0, 1}));
    // Window pixels are divided by the scale: (100, 60) becomes (50, 30). A finger that has just
    // landed has no earlier position, so its previous point is the same.
    EXPECT_EQ(reports[0].points[0], Vec2(50, 30));
    EXPECT_EQ(reports[0].previous[0], Vec2(50, 30));

    float moveX[] = {110};
    float moveY[] = {70};
    // The count of 1 means that only finger 7 is read from the ids; finger 8 stays where it is in
    // slot 1.
    glView()->handleTouchesMove(1, ids, moveX, moveY);
    EXPECT_EQ(reports[1].points[0], Vec2(55, 35));
    EXPECT_EQ(reports[1].previous[0], Vec2(50, 30));

    glView()->handleTouchesEnd(1, ids, moveX, moveY);
    intptr_t again[] = {9};
    glView()->handleTouchesBegin(1, again, xs, ys);
    // Reports so far are began, moved, ended, began. Finger 7 freed slot 0, and finger 9 takes it
    // instead of a slot after finger 8.
    EXPECT_EQ(reports[3].ids, std::vector<int>{0});

    // A began report for a finger that is down, and reports for unknown fingers, change nothing.
    const size_t before = reports.size();
    glView()->handleTouchesBegin(1, again, xs, ys);
    intptr_t unknown[] = {42};
    glView()->handleTouchesMove(1, unknown, xs, ys);
    glView()->handleTouchesCancel(1, unknown, xs, ys);
    EXPECT_EQ(reports.size(), before);

    intptr_t rest[] = {8, 9};
    glView()->handleTouchesCancel(2, rest, xs, ys);
    EXPECT_EQ(reports.back().code, EventTouch::EventCode::CANCELLED);
    // The slots come in the order of the ids passed, finger 8 in slot 1 before finger 9 in slot 0,
    // and not sorted.
    EXPECT_EQ(reports.back().ids, (std::vector<int>{1, 0}));
}

TEST_F(TouchIntakeTest, EndedReportCarriesTheTouchWhichAListenerMayKeep) {
    Touch* kept = nullptr;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesEnded = [&kept](const std::vector<Touch*>& touches, Event*) {
        kept = touches[0];
        // The view lets go of the touch once the ended report is over, so the listener needs its
        // own reference to use it later.
        kept->retain();
    };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    intptr_t ids[] = {3};
    float xs[] = {40};
    float ys[] = {30};
    glView()->handleTouchesBegin(1, ids, xs, ys);
    glView()->handleTouchesEnd(1, ids, xs, ys);
    ASSERT_NE(kept, nullptr);
    // Only the listener's reference is left, which shows that the view dropped its own; the
    // release at the end then frees the touch.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getLocationInView(), Vec2(40, 30));
    // GL coordinates: origin at the bottom left of the 480 x 320 design area.
    const Vec2 location = kept->getLocation();
    EXPECT_NEAR(location.x, 40, 0.5f);
    // The window counts y from the top, so 30 from the top is 320 - 30 = 290 from the bottom.
    EXPECT_NEAR(location.y, 290, 0.5f);
    kept->release();
}

}  // namespace
