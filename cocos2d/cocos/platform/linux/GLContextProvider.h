#pragma once

// The Linux stand-in for the phone's GL surface: one narrow seam that hands the engine a current
// OpenGL ES 2.0 context, a frame buffer to draw into and the input of the window.
//
//   auto gl = GLContextProvider::create(attributes);        // backend by display presence or CC_GL_BACKEND
//   auto gl = GLContextProvider::create(attributes, "headless");
//   gl->makeCurrent();
//   glBindFramebuffer(GL_FRAMEBUFFER, gl->getDefaultFramebuffer());   // never assume 0
//   ... draw with GL ES 2.0 ...
//   auto pixels = gl->readPixels();                          // before swapBuffers
//   gl->swapBuffers();
//   gl->pollEvents(listener);                                // touches, text, keys, close, resize
//
// Backends: "headless" (EGL surfaceless + frame buffer object, no window; input arrives only through
// injectEvent) and "sdl" (an SDL2 window; the mouse acts as one finger). The engine above this folder
// sees neither EGL nor SDL.

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

struct GLContextAttributes {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int width = 480;  // pixels
    int height = 320;
    std::string title = "cocos2d";
};

// The keys a phone keyboard and a desktop keyboard share; anything else is not reported. Escape stands
// for the phone's back key, and so do a keyboard's back key and a mouse's back button.
enum class GLKey { Backspace, Return, Escape, Left, Right, Up, Down };

struct InputEvent {
    enum class Type {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        TextInserted,
        TextEditing,
        KeyPressed,
        KeyReleased,
        WindowClose,
        WindowResized,
        // What the window manager does to the window; they reach the listener as the phone's
        // application lifecycle (see GLInputListener).
        WindowFocusLost,
        WindowFocusGained,
        WindowMinimized,
        WindowRestored,
    };
    Type type = Type::TouchBegan;
    intptr_t touchId = 0;  // stays the same for one finger from began to ended
    float x = 0;           // window pixels, origin top left
    float y = 0;
    std::string text;  // UTF-8
    GLKey key = GLKey::Return;
    int width = 0;  // pixels, for WindowResized
    int height = 0;
};

// Receives what the window reports, on the thread that calls pollEvents.
// Text arrives only while text input is active: typed text, the current composition of an input method
// (empty when it ends), "\n" for the return key and a deletion for backspace, as a phone keyboard reports
// them.
class GLInputListener {
public:
    virtual ~GLInputListener() = default;
    virtual void onTouchBegan(intptr_t /*id*/, float /*x*/, float /*y*/) {}
    virtual void onTouchMoved(intptr_t /*id*/, float /*x*/, float /*y*/) {}
    virtual void onTouchEnded(intptr_t /*id*/, float /*x*/, float /*y*/) {}
    virtual void onTouchCancelled(intptr_t /*id*/, float /*x*/, float /*y*/) {}
    virtual void onTextInserted(const std::string& /*utf8*/) {}
    virtual void onTextEditing(const std::string& /*utf8*/) {}
    virtual void onDeleteBackward() {}
    virtual void onKey(GLKey /*key*/, bool /*pressed*/) {}
    virtual void onWindowClose() {}
    virtual void onWindowResized(int /*widthPixels*/, int /*heightPixels*/) {}
    // The lifecycle of a phone application, from the window's state: losing focus makes it inactive,
    // minimising also sends it to the background; restoring brings it to the foreground and makes it
    // active, as does getting focus back while visible. Each change is heard once, in the phone's
    // order (resign active before entering the background, entering the foreground before becoming
    // active), however many window events a window manager sends for it.
    virtual void onWillResignActive() {}
    virtual void onDidEnterBackground() {}
    virtual void onWillEnterForeground() {}
    virtual void onDidBecomeActive() {}
};

class GLContextProvider {
public:
    struct Backend {
        const char* name;
        const char* description;
        std::unique_ptr<GLContextProvider> (*create)(const GLContextAttributes&);
    };

    // The backend named by the argument, else by CC_GL_BACKEND, else "sdl" when DISPLAY or WAYLAND_DISPLAY
    // is set and "headless" otherwise. Null (with a log line) when that backend is unknown or fails.
    static std::unique_ptr<GLContextProvider> create(const GLContextAttributes& attributes,
                                                     const std::string& backend = "");
    static const std::vector<Backend>& getBackends();
    static std::string chooseBackend(const std::string& requested, const char* environmentOverride,
                                     bool hasDisplay);

    virtual ~GLContextProvider() = default;

    virtual const char* getBackendName() const = 0;
    virtual bool isHeadless() const = 0;
    virtual bool makeCurrent() = 0;
    virtual void swapBuffers() = 0;
    virtual int getFrameWidth() const = 0;  // pixels
    virtual int getFrameHeight() const = 0;
    // The frame buffer the engine binds to draw on screen; 0 is not the screen on every backend.
    virtual GLuint getDefaultFramebuffer() const = 0;
    // Asks for a new frame size; the listener hears WindowResized once the size has changed.
    virtual void setFrameSize(int width, int height) = 0;
    // The frame drawn so far (call before swapBuffers), width x height x 4 bytes, RGBA, top row first.
    // Leaves the default frame buffer bound.
    virtual std::vector<uint8_t> readPixels() = 0;
    virtual void pollEvents(GLInputListener& listener) = 0;
    // Shows or hides the on-screen keyboard; text arrives only while active.
    virtual void setTextInputActive(bool active) = 0;
    virtual bool isTextInputActive() const = 0;
    // Queues an event as if the window had reported it; the next pollEvents delivers it.
    virtual void injectEvent(const InputEvent& event) = 0;

protected:
    // Text events are dropped while text input is off; while it is on, return also inserts "\n" and
    // backspace also deletes backward. Window states become lifecycle changes.
    void deliver(const InputEvent& event, bool textInputActive, GLInputListener& listener);
    // Reads the colour of a frame buffer, rows reordered top-down.
    static std::vector<uint8_t> readFramebuffer(GLuint framebuffer, int width, int height);

private:
    void deliverWindowState(InputEvent::Type type, GLInputListener& listener);
    void resignActive(GLInputListener& listener);
    void becomeActive(GLInputListener& listener);

    // The application's state as the listener last heard it.
    bool _appActive = true;
    bool _inBackground = false;
};

NS_CC_END
