/*
 * Drives the Linux surface view with injected window events and direct calls, and checks what
 * reaches touch listeners, the text field, keyboard listeners and the GL view. Injected events
 * wait in a queue until stepFrame polls them, so a test injects, steps and then compares the
 * records. The fixture attaches a recording text field and a touch recorder before each test.
 * Keyboard state changes made through the GL view act at once, so their order relative to
 * stepFrame decides which text is delivered.
 */
#include "platform/linux/GLSurfaceView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TouchRecorder.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/IMEDelegate.h"
#include "base/Touch.h"
#include "platform/GLView.h"
#include "platform/linux/GLViewImpl.h"
#include "support/EngineGLTest.h"
#include "support/InjectedInput.h"

using namespace cocos2d;

namespace {

// A text field that takes the keyboard and writes down what it hears.
class RecordingIME : public IMEDelegate {
public:
    std::vector<std::string> calls;
    // Filled only by the four keyboard notifications, so its indexes do not match those of calls
    // once text has arrived.
    std::vector<IMEKeyboardNotificationInfo> infos;

protected:
    // Agreeing here lets attachWithIME succeed, on which SetUp insists.
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, size_t len) override {
        // The text is taken by pointer and length, so it need not end with a zero byte.
        calls.push_back("insert " + std::string(text, len));
    }
    void deleteBackward() override { calls.push_back("delete"); }
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override { note("will-show", info); }
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override { note("did-show", info); }
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override { note("will-hide", info); }
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override { note("did-hide", info); }

private:
    void note(const char* what, const IMEKeyboardNotificationInfo& info) {
        calls.push_back(what);
        infos.push_back(info);
    }
};

class GLSurfaceViewTest : public cctest::EngineGLTest {
protected:
    // The base fixture goes first because the text field and the recorder attach to the engine
    // that it sets up.
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        ASSERT_TRUE(ime.attachWithIME());
        recorder.listen();
    }

    void inject(InputEvent event) { gl().injectEvent(event); }
    void injectTouch(InputEvent::Type type, intptr_t id) {
        InputEvent event;
        event.type = type;
        event.touchId = id;
        inject(event);
    }
    void injectText(const std::string& text) {
        InputEvent event;
        event.type = InputEvent::Type::TextInserted;
        event.text = text;
        inject(event);
    }

    RecordingIME ime;
    TouchRecorder recorder;
};

// Eleven fingers are passed in one call and the last is left out of both reports. Cancelling with
// the same eleven ids also frees the ten slots that were taken.
TEST_F(GLSurfaceViewTest, AReportCarriesAtMostTenTouches) {
    intptr_t ids[11];
    float xs[11];
    float ys[11];
    for (int i = 0; i < 11; ++i) {
        ids[i] = 500 + i;
        xs[i] = ys[i] = static_cast<float>(i);
    }
    surface()->touchesBegan(11, ids, xs, ys);
    surface()->touchesCancelled(11, ids, xs, ys);
    EXPECT_EQ(recorder.summaries(),
              (std::vector<std::string>{"began: 0 1 2 3 4 5 6 7 8 9", "cancelled: 0 1 2 3 4 5 6 7 8 9"}));
}

TEST_F(GLSurfaceViewTest, WithMultipleTouchOffOnlyTheFirstFingerIsReported) {
    // Finger 1 is followed from start to end while finger 2 stays unreported, even for its lift
    // after finger 1 is gone. Finger 3 then begins with no other finger down and is reported in
    // slot 0 again.
    surface()->setMultipleTouchEnabled(false);
    injectTouch(InputEvent::Type::TouchBegan, 1);
    injectTouch(InputEvent::Type::TouchBegan, 2);
    injectTouch(InputEvent::Type::TouchMoved, 2);
    injectTouch(InputEvent::Type::TouchMoved, 1);
    injectTouch(InputEvent::Type::TouchEnded, 1);
    injectTouch(InputEvent::Type::TouchEnded, 2);
    injectTouch(InputEvent::Type::TouchBegan, 3);
    injectTouch(InputEvent::Type::TouchEnded, 3);
    stepFrame();
    EXPECT_EQ(recorder.summaries(),
              (std::vector<std::string>{"began: 0", "moved: 0", "ended: 0", "began: 0", "ended: 0"}));
}

TEST_F(GLSurfaceViewTest, KeyboardRectanglesComeInDesignUnitsAndTextFlowsOnlyWhileItIsUp) {
    // A 1136 x 640 surface at two pixels per point (a 568 x 320 point view), design 480 x 320 with no
    // border (viewport y -58.67), a keyboard 216 points high.
    setFrameSize(1136, 640);
    surface()->layoutSubviews();
    surface()->setContentScaleFactor(2);
    surface()->setKeyboardHeight(216);
    glView()->setDesignResolutionSize(480, 320, ResolutionPolicy::NO_BORDER);
    ASSERT_NEAR(glView()->getViewPortRect().origin.y, -58.667f, 0.01f);

    // The keyboard is down when this text is polled, so it is dropped and not kept for later. The
    // text "late" further down meets the same end after the keyboard hides.
    injectText("lost");
    stepFrame();
    glView()->setIMEKeyboardState(true);
    EXPECT_TRUE(surface()->isKeyboardShown());
    // The accented letter is two UTF-8 bytes, and both must arrive in one insertion together with
    // the h.
    injectText("h\xc3\xa9");
    InputEvent backspace;
    backspace.type = InputEvent::Type::KeyPressed;
    backspace.key = GLKey::Backspace;
    inject(backspace);
    // This step must come before the keyboard is hidden; otherwise the queued text and backspace
    // would be polled too late.
    stepFrame();
    glView()->setIMEKeyboardState(false);
    injectText("late");
    stepFrame();

    EXPECT_EQ(ime.calls, (std::vector<std::string>{"will-show", "did-show", "insert h\xc3\xa9", "delete",
                                                   "will-hide", "did-hide"}));
    ASSERT_EQ(ime.infos.size(), 4u);
    // Entry 1 is the did-show notification; will-show is entry 0.
    const IMEKeyboardNotificationInfo& shown = ime.infos[1];
    // 216 points at two pixels each are 432 pixels. The viewport starts 58.667 pixels below the
    // frame, which adds to the covered height, and the sum 490.667 is divided by the scale 1136 /
    // 480 = 2.3667.
    EXPECT_NEAR(shown.end.size.height, (432 + 58.667f) / 2.3667f, 0.05f);  // about 207.3
    EXPECT_NEAR(shown.end.size.width, 1136 / 2.3667f, 0.05f);
    EXPECT_NEAR(shown.end.origin.y, 0, 0.01f);
    // The rectangle starts one full height below the design area, at about -207.3, and ends at 0,
    // so it describes the keyboard sliding up.
    EXPECT_NEAR(shown.begin.origin.y, (-432 - 58.667f) / 2.3667f, 0.05f);
    EXPECT_FLOAT_EQ(shown.duration, 0.25f);
    EXPECT_FALSE(surface()->isKeyboardShown());
    EXPECT_EQ(surface()->getCaretRect().size.height, 0);
}

TEST_F(GLSurfaceViewTest, EditBoxSlideMovesTheFrameAndANegativeDistanceMovesItBack) {
    glView()->setDesignResolutionSize(240, 160, ResolutionPolicy::SHOW_ALL);  // scale 2
    // A copy, so it keeps the position from before the slide.
    const Rect original = surface()->getFrame();
    surface()->doAnimationWhenKeyboardMoveWithDuration(0.25f, 30);
    // 30 design units at scale 2 are 60 pixels, and a smaller y moves the frame up.
    EXPECT_EQ(surface()->getFrame().origin.y, original.origin.y - 60);
    // The size of a negative distance does not count: -5 brings back the whole 60 pixels, not 10.
    surface()->doAnimationWhenKeyboardMoveWithDuration(0.25f, -5);
    EXPECT_EQ(surface()->getFrame().origin, original.origin);
}

TEST_F(GLSurfaceViewTest, AnotherEditBoxHearsTheShowNotificationAgain) {
    // While the keyboard is down there is no show notification to repeat. Once it is up, only
    // will-show is sent again, without a second did-show.
    surface()->doAnimationWhenAnotherEditBeClicked();
    EXPECT_TRUE(ime.calls.empty());
    glView()->setIMEKeyboardState(true);
    surface()->doAnimationWhenAnotherEditBeClicked();
    EXPECT_EQ(ime.calls, (std::vector<std::string>{"will-show", "did-show", "will-show"}));
    glView()->setIMEKeyboardState(false);
}

// The window's keys reach the engine's keyboard listeners, Escape as the phone's back key; text input
// being on (the field of this fixture has the keyboard) changes nothing about it.
TEST_F(GLSurfaceViewTest, EveryWindowKeyReachesTheEngineAsAKeyEvent) {
    using Code = EventKeyboard::KeyCode;
    std::vector<std::pair<Code, bool>> heard;
    auto* listener = EventListenerKeyboard::create();
    // The listeners write into a local vector, so the listener is removed before the test returns.
    listener->onKeyPressed = [&heard](Code code, Event*) { heard.emplace_back(code, true); };
    listener->onKeyReleased = [&heard](Code code, Event*) { heard.emplace_back(code, false); };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    const std::vector<std::pair<GLKey, Code>> keys = {
        {GLKey::Escape, Code::KEY_BACK},       {GLKey::Backspace, Code::KEY_BACKSPACE},
        {GLKey::Return, Code::KEY_ENTER},      {GLKey::Left, Code::KEY_LEFT_ARROW},
        {GLKey::Right, Code::KEY_RIGHT_ARROW}, {GLKey::Up, Code::KEY_UP_ARROW},
        {GLKey::Down, Code::KEY_DOWN_ARROW}};
    std::vector<std::pair<Code, bool>> expected;
    for (const auto& [key, code] : keys) {
        // One call queues a press and a release, hence two expected entries per key, in that
        // order.
        cctest::InjectedInput(gl()).key(key);
        expected.emplace_back(code, true);
        expected.emplace_back(code, false);
    }
    stepFrame();
    director()->getEventDispatcher()->removeEventListener(listener);
    EXPECT_EQ(heard, expected);
}

TEST_F(GLSurfaceViewTest, ClosingTheWindowIsReportedAndResizingMovesTheFrame) {
    InputEvent close;
    close.type = InputEvent::Type::WindowClose;
    inject(close);
    glView()->setDesignResolutionSize(480, 320, ResolutionPolicy::NO_BORDER);
    // The close request is still queued, so the view does not know of it before the next step.
    EXPECT_FALSE(glView()->windowShouldClose());
    setFrameSize(960, 480);  // the window was resized: the next poll hears it
    stepFrame();
    EXPECT_TRUE(glView()->windowShouldClose());
    // The frame keeps the 480 x 320 shape the screens were laid out for, as large as the window takes,
    // in its middle.
    EXPECT_EQ(glView()->getFrameSize(), Size(720, 480));
    // The shape is 3:2, so a height of 480 allows a width of 720. The remaining 240 pixels are
    // split evenly, 120 on each side, and the scale is 720 / 480 = 1.5.
    EXPECT_EQ(glView()->getFrameOrigin(), Vec2(120, 0));
    EXPECT_EQ(glView()->getDesignResolutionSize(), Size(480, 320));
    EXPECT_FLOAT_EQ(glView()->getScaleX(), 1.5f);
}

}  // namespace
