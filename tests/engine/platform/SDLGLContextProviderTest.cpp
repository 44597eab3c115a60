/*
 * Checks the SDL backend of the GL context provider from the window up to the application's
 * lifecycle. The fixture opens a fresh 200 x 100 window for each test. Events are queued first,
 * with injectEvent or SDL_PushEvent, and reach a RecordingListener when pollEvents runs, after
 * which the whole list of calls is compared. The last test puts a surface view in the listener's
 * place and watches the application and the display link instead.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingListener.h"
#include "platform/Application.h"
#include "platform/linux/DisplayLink.h"
#include "platform/linux/GLContextProvider.h"
#include "platform/linux/GLSurfaceView.h"
#include "support/GLTestEnvironment.h"

using cocos2d::GLKey;
using cocos2d::InputEvent;

namespace {

// Under CTest SDL runs its offscreen driver (SDL_VIDEODRIVER=offscreen), which still gives a GL ES context;
// injected events travel through SDL's own queue (SDL_PushEvent) and come back through SDL_PollEvent.
class SDLGLContextProviderTest : public ::testing::Test {
protected:
    // Each window's end ends SDL's video, which unloads the GL driver; what the driver still held then
    // shows as a leak of no known library, which no suppression can name. The process's shared
    // headless context keeps the driver loaded to the end, as in every other GL test.
    static void SetUpTestSuite() { ASSERT_NE(cctest::GLTestEnvironment::get(), nullptr); }

    // Later tests count on this size for their pixel totals and touch positions. A failed
    // assertion here keeps the test body from running, so the bodies use _gl without checking it.
    void SetUp() override {
        cocos2d::GLContextAttributes attributes;
        attributes.width = 200;
        attributes.height = 100;
        attributes.title = "SDL backend test";
        _gl = cocos2d::GLContextProvider::create(attributes, "sdl");
        ASSERT_NE(_gl, nullptr);
        ASSERT_TRUE(_gl->makeCurrent());
    }

    std::unique_ptr<cocos2d::GLContextProvider> _gl;
};

TEST_F(SDLGLContextProviderTest, CreatesAGLES2ContextOnTheWindow) {
    EXPECT_STREQ(_gl->getBackendName(), "sdl");
    EXPECT_FALSE(_gl->isHeadless());
    EXPECT_EQ(_gl->getFrameWidth(), 200);
    EXPECT_EQ(_gl->getFrameHeight(), 100);
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // rfind with position 0 can match only at the very start, so this is a prefix test: desktop
    // GL's version string, which starts with a number, would fail it.
    EXPECT_EQ(version.rfind("OpenGL ES", 0), 0u) << version;

    glBindFramebuffer(GL_FRAMEBUFFER, _gl->getDefaultFramebuffer());
    glViewport(0, 0, 200, 100);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Read before swapBuffers, because a back buffer's contents are not guaranteed after a swap.
    // The size is 200 x 100 pixels of four bytes, 80000 in all, and the first pixel has to be the
    // opaque blue of the clear.
    const std::vector<uint8_t> pixels = _gl->readPixels();
    ASSERT_EQ(pixels.size(), 200u * 100u * 4u);
    EXPECT_EQ(std::vector<int>(pixels.begin(), pixels.begin() + 4), (std::vector<int>{0, 0, 255, 255}));
    _gl->swapBuffers();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SDLGLContextProviderTest, FingerEventsArriveInWindowPixels) {
    // SDL carries finger positions as fractions of the window, so x 50 of 200 is 0.25 and y 25 of
    // 100 is 0.25. The pixel values come back only if the scaling in and out agrees on both axes.
    _gl->injectEvent(touchEvent(InputEvent::Type::TouchBegan, 3, 50, 25));
    _gl->injectEvent(touchEvent(InputEvent::Type::TouchMoved, 3, 100, 50));
    _gl->injectEvent(touchEvent(InputEvent::Type::TouchEnded, 3, 150, 75));
    _gl->injectEvent(touchEvent(InputEvent::Type::TouchCancelled, 4, 10.5f, 99));
    RecordingListener listener;
    _gl->pollEvents(listener);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"began 3 50,25", "moved 3 100,50", "ended 3 150,75",
                                                        "cancelled 4 10.5,99"}));
}

TEST_F(SDLGLContextProviderTest, TextArrivesOnlyWhileTextInputIsActive) {
    RecordingListener inactive;
    _gl->injectEvent(textEvent(InputEvent::Type::TextInserted, "lost"));
    // This poll also empties the queue while text input is still off, so "lost" cannot turn up in
    // the second listener's list.
    _gl->pollEvents(inactive);
    EXPECT_TRUE(inactive.calls.empty());

    _gl->setTextInputActive(true);
    // Longer than one SDL text event holds, with a two-byte character across the 31-byte boundary.
    const std::string typed = std::string(30, 'a') + "\xC3\xA9" + "z";
    // At 40 bytes this is longer than one event's text as well, yet it is expected back as a
    // single editing line, not in pieces.
    const std::string composing = std::string(40, 'k');
    _gl->injectEvent(textEvent(InputEvent::Type::TextEditing, "ka"));
    _gl->injectEvent(textEvent(InputEvent::Type::TextEditing, composing));
    _gl->injectEvent(textEvent(InputEvent::Type::TextInserted, typed));
    // Backspace and Return are expected to give two calls each, the key press and then its effect
    // on the text: a delete, or an inserted newline. The release of Left gives one call.
    _gl->injectEvent(keyEvent(InputEvent::Type::KeyPressed, GLKey::Backspace));
    _gl->injectEvent(keyEvent(InputEvent::Type::KeyPressed, GLKey::Return));
    _gl->injectEvent(keyEvent(InputEvent::Type::KeyReleased, GLKey::Left));
    RecordingListener active;
    _gl->pollEvents(active);
    const std::string backspace = std::to_string(static_cast<int>(GLKey::Backspace));
    const std::string enter = std::to_string(static_cast<int>(GLKey::Return));
    const std::string left = std::to_string(static_cast<int>(GLKey::Left));
    // The typed text is 33 bytes: 30 letters, a two-byte character and "z". A cut after 31 bytes
    // would split that character, so the first piece stops at 30 and the second carries the
    // remaining three bytes.
    EXPECT_EQ(active.calls,
              (std::vector<std::string>{
                  "editing ka", "editing " + composing, "insert " + std::string(30, 'a'), "insert \xC3\xA9z",
                  "press " + backspace, "delete", "press " + enter, "insert \n", "release " + left}));
    _gl->setTextInputActive(false);
}

// What SDL reports for a keyboard's back key and a mouse's back button is the back key (Escape); the
// mouse's other buttons are no keys.
TEST_F(SDLGLContextProviderTest, BackKeyAndMouseBackButtonArriveAsEscape) {
    RecordingListener before;
    // Drains whatever opening the window left in the queue, so the comparison below sees only the
    // events pushed here.
    _gl->pollEvents(before);
    SDL_Event key{};
    key.key.keysym.sym = SDLK_AC_BACK;
    SDL_Event button{};
    // An ordinary mouse; SDL gives the mouse events it makes out of touches the id
    // SDL_TOUCH_MOUSEID instead.
    button.button.which = 0;
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        key.type = type;
        // SDL copies the event into its queue, so the same struct can be changed and pushed again.
        SDL_PushEvent(&key);
    }
    for (const Uint8 which : {SDL_BUTTON_X1, SDL_BUTTON_RIGHT}) {
        button.button.button = which;
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            button.type = type;
            SDL_PushEvent(&button);
        }
    }
    RecordingListener listener;
    _gl->pollEvents(listener);
    const std::string escape = std::to_string(static_cast<int>(GLKey::Escape));
    // Six events were pushed and four lines are expected: a pair from the key, a pair from the X1
    // button and nothing from the right button.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"press " + escape, "release " + escape,
                                                        "press " + escape, "release " + escape}));
}

TEST_F(SDLGLContextProviderTest, WindowCloseAndResizeArrive) {
    // The size travels in the event's own width and height, which windowEvent does not set, so
    // this one is built by hand.
    InputEvent resized;
    resized.type = InputEvent::Type::WindowResized;
    resized.width = 320;
    resized.height = 240;
    _gl->injectEvent(resized);
    InputEvent close;
    close.type = InputEvent::Type::WindowClose;
    _gl->injectEvent(close);
    RecordingListener listener;
    _gl->pollEvents(listener);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"resize 320x240", "close"}));
}

using Window = InputEvent::Type;

// One row of the table below: the window events to inject, in order, and the exact calls they must
// cause. The name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
struct LifecycleCase {
    const char* name;
    std::vector<Window> events;
    std::vector<std::string> heard;
};

class SDLWindowLifecycleTest : public SDLGLContextProviderTest,
                               public ::testing::WithParamInterface<LifecycleCase> {};

// Window events as SDL delivers them, through SDL's own queue, become the phone's lifecycle, each
// change heard once whatever the window manager repeats.
TEST_P(SDLWindowLifecycleTest, WindowStateBecomesTheApplicationLifecycle) {
    // The whole sequence is queued before a single poll, so repeats have to be filtered within one
    // batch and not just between polls.
    for (Window type : GetParam().events) _gl->injectEvent(windowEvent(type));
    RecordingListener listener;
    _gl->pollEvents(listener);
    EXPECT_EQ(listener.calls, GetParam().heard);
}

// A minimise alone both resigns and enters the background, and a restore alone undoes both without
// a focus event. In RepeatsHeardOnce the lost focus has already resigned, so minimising adds only
// enter-background, and seven events end up as four calls. A window that was never hidden or
// unfocused has nothing to undo, hence the empty list in the last case.
INSTANTIATE_TEST_SUITE_P(
    Sequences, SDLWindowLifecycleTest,
    ::testing::Values(
        LifecycleCase{"Minimised", {Window::WindowMinimized}, {"resign-active", "enter-background"}},
        LifecycleCase{"MinimisedAndRestored",
                      {Window::WindowMinimized, Window::WindowRestored},
                      {"resign-active", "enter-background", "enter-foreground", "become-active"}},
        LifecycleCase{"FocusLost", {Window::WindowFocusLost}, {"resign-active"}},
        LifecycleCase{"FocusLostAndRegained",
                      {Window::WindowFocusLost, Window::WindowFocusGained},
                      {"resign-active", "become-active"}},
        LifecycleCase{"RepeatsHeardOnce",
                      {Window::WindowFocusLost, Window::WindowMinimized, Window::WindowMinimized,
                       Window::WindowFocusGained, Window::WindowRestored, Window::WindowRestored,
                       Window::WindowFocusGained},
                      {"resign-active", "enter-background", "enter-foreground", "become-active"}},
        LifecycleCase{"VisibleWindowRestoredOrFocusedStaysAsItIs",
                      {Window::WindowRestored, Window::WindowFocusGained},
                      {}}),
    [](const ::testing::TestParamInfo<LifecycleCase>& info) { return std::string(info.param.name); });

// Records only the two background hooks, so a mere change of focus should leave its list empty.
class LifecycleApplication : public cocos2d::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }

    std::vector<std::string> calls;
};

// The surface view hands the lifecycle to the application and to the display link, which skips its
// ticks while the application is inactive.
TEST_F(SDLGLContextProviderTest, SurfaceViewTellsTheApplicationAndTheDisplayLink) {
    LifecycleApplication app;
    cocos2d::DisplayLink* link = cocos2d::DisplayLink::getInstance();
    // The view gets a bare pointer while the fixture goes on owning the provider, so the view is
    // released before the fixture ends.
    cocos2d::GLSurfaceView* surface = cocos2d::GLSurfaceView::createWithProvider(_gl.get());
    ASSERT_NE(surface, nullptr);
    surface->retain();
    // Polls after each event, unlike the table above, so the state between two events can be
    // checked.
    auto pollAfter = [&](Window type) {
        _gl->injectEvent(windowEvent(type));
        surface->pollEvents();
    };

    // Losing focus stops the display link but is no move to the background, so the application
    // hears nothing yet. Minimising then adds the background call, and restoring brings back both.
    pollAfter(Window::WindowFocusLost);
    EXPECT_FALSE(link->isAppActive());
    EXPECT_TRUE(app.calls.empty());
    pollAfter(Window::WindowMinimized);
    EXPECT_FALSE(link->isAppActive());
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background"}));
    pollAfter(Window::WindowRestored);
    EXPECT_TRUE(link->isAppActive());
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));

    surface->release();
    // The display link is a shared instance; destroying it keeps its state out of the tests that
    // follow.
    cocos2d::DisplayLink::destroy();
}

}  // namespace
