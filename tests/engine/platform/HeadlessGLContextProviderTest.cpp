/*
 * Checks the windowless GL context that the engine's tests draw on, using the fixture's live
 * context. The drawing tests clear with plain GL calls, fetch the picture with readFrame and
 * compare single pixels or a stored golden picture. The event tests queue input with injectEvent,
 * hand it over with pollEvents and compare the strings a RecordingListener wrote down. Nothing
 * reaches a listener until a poll, so each event test injects first and polls afterwards.
 */
#include <gtest/gtest.h>

#include "RecordingListener.h"
#include "support/GLTestEnvironment.h"

using cocos2d::GLKey;
using cocos2d::InputEvent;

namespace {

class HeadlessGLContextProviderTest : public cctest::GLTest {};

// The four bytes are widened to int, so a mismatch prints as numbers and not as characters.
void expectPixel(const cctest::RgbaImage& image, int x, int y, std::vector<int> rgba) {
    const uint8_t* p = image.at(x, y);
    EXPECT_EQ(std::vector<int>(p, p + 4), rgba) << "at " << x << "," << y;
}

TEST_F(HeadlessGLContextProviderTest, IsTheHeadlessBackendWithAFramebufferObject) {
    EXPECT_STREQ(gl().getBackendName(), "headless");
    EXPECT_TRUE(gl().isHeadless());
    // Framebuffer 0 is the window system's own. A context that draws into an object has another
    // name, and code returning to the default target must bind that name instead of 0.
    EXPECT_NE(gl().getDefaultFramebuffer(), 0u);
    EXPECT_EQ(gl().getFrameWidth(), 480);
    EXPECT_EQ(gl().getFrameHeight(), 320);
    GLint depthBits = 0, stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GE(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

TEST_F(HeadlessGLContextProviderTest, ClearColourReadsBack) {
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const cctest::RgbaImage frame = readFrame();
    // The pixel checks index into this buffer, so a wrong size has to end the test first.
    ASSERT_EQ(frame.pixels.size(), 480u * 320u * 4u);
    // 0.5 scales to 127.5 in eight bits, and the expected 128 is that value rounded up.
    expectPixel(frame, 0, 0, {255, 128, 0, 255});
    expectPixel(frame, 479, 319, {255, 128, 0, 255});
}

// GL counts rows from the bottom; the frame read back starts with the top row.
TEST_F(HeadlessGLContextProviderTest, FrameReadsTopRowFirst) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL rows 160 to 319 counted from the bottom are rows 0 to 159 of the frame read back.
    glScissor(0, 160, 240, 160);  // the upper left quarter on screen
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const cctest::RgbaImage frame = readFrame();
    expectPixel(frame, 0, 0, {255, 0, 0, 255});
    // The last red pixel on both axes, followed by the first blue one to its right and the first
    // blue one below the quarter.
    expectPixel(frame, 239, 159, {255, 0, 0, 255});
    expectPixel(frame, 240, 0, {0, 0, 255, 255});
    expectPixel(frame, 0, 160, {0, 0, 255, 255});
    EXPECT_TRUE(matchesGolden("platform_upper_left_quarter"));
}

TEST_F(HeadlessGLContextProviderTest, ResizeReallocatesTheFrameAndReportsIt) {
    setFrameSize(64, 32);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const cctest::RgbaImage frame = readFrame();
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 32);
    EXPECT_EQ(frame.pixels.size(), 64u * 32u * 4u);
    expectPixel(frame, 63, 31, {0, 255, 0, 255});
    RecordingListener listener;
    // The resize waits for a poll like injected input does, and is expected once, with nothing
    // else beside it.
    gl().pollEvents(listener);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"resize 64x32"});
}

TEST_F(HeadlessGLContextProviderTest, InjectedEventsArriveInOrderAtTheNextPoll) {
    gl().injectEvent(touchEvent(InputEvent::Type::TouchBegan, 7, 10, 20));
    gl().injectEvent(touchEvent(InputEvent::Type::TouchMoved, 7, 11, 21));
    gl().injectEvent(touchEvent(InputEvent::Type::TouchEnded, 7, 12, 22));
    // Touch 8 never began, yet its cancel is expected to arrive: events are passed on without
    // being matched to an earlier one.
    gl().injectEvent(touchEvent(InputEvent::Type::TouchCancelled, 8, 1, 2));
    InputEvent close;
    close.type = InputEvent::Type::WindowClose;
    gl().injectEvent(close);
    RecordingListener listener;
    gl().pollEvents(listener);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"began 7 10,20", "moved 7 11,21", "ended 7 12,22",
                                                        "cancelled 8 1,2", "close"}));
    // A second poll finds nothing, so the first one must have emptied the queue.
    listener.calls.clear();
    gl().pollEvents(listener);
    EXPECT_TRUE(listener.calls.empty());
}

// The phone keyboard only types while a text field holds it: text is dropped otherwise, and while it is
// held, return types "\n" and backspace deletes.
TEST_F(HeadlessGLContextProviderTest, TextFollowsTheTextInputState) {
    auto injectTyping = [this] {
        gl().injectEvent(textEvent(InputEvent::Type::TextEditing, "ka"));
        gl().injectEvent(textEvent(InputEvent::Type::TextInserted, "h\xC3\xA9"));
        gl().injectEvent(keyEvent(InputEvent::Type::KeyPressed, GLKey::Backspace));
        gl().injectEvent(keyEvent(InputEvent::Type::KeyPressed, GLKey::Return));
        gl().injectEvent(keyEvent(InputEvent::Type::KeyReleased, GLKey::Return));
    };
    const std::string backspace = std::to_string(static_cast<int>(GLKey::Backspace));
    const std::string enter = std::to_string(static_cast<int>(GLKey::Return));

    RecordingListener inactive;
    injectTyping();
    gl().pollEvents(inactive);
    EXPECT_EQ(inactive.calls,
              (std::vector<std::string>{"press " + backspace, "press " + enter, "release " + enter}));

    // The state changes before the second round is injected, so it holds both at injection and at
    // the poll.
    gl().setTextInputActive(true);
    EXPECT_TRUE(gl().isTextInputActive());
    RecordingListener active;
    injectTyping();
    gl().pollEvents(active);
    // Each key press is reported before the edit it causes, and a release causes none: five events
    // become seven calls here, against three while inactive.
    EXPECT_EQ(active.calls,
              (std::vector<std::string>{"editing ka", "insert h\xC3\xA9", "press " + backspace, "delete",
                                        "press " + enter, "insert \n", "release " + enter}));
}

}  // namespace
