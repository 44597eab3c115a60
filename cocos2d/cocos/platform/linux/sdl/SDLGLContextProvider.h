#pragma once

#include <SDL2/SDL.h>

#include "platform/linux/GLContextProvider.h"

NS_CC_BEGIN

// An SDL2 window with an OpenGL ES 2.0 context. The mouse is reported as one finger, as on the phone;
// with no display SDL falls back to its offscreen driver, which still gives a context.
class SDLGLContextProvider : public GLContextProvider {
public:
    static std::unique_ptr<GLContextProvider> create(const GLContextAttributes& attributes);
    ~SDLGLContextProvider() override;

    const char* getBackendName() const override { return "sdl"; }
    bool isHeadless() const override { return false; }
    bool makeCurrent() override;
    void swapBuffers() override;
    int getFrameWidth() const override;
    int getFrameHeight() const override;
    GLuint getDefaultFramebuffer() const override { return 0; }
    void setFrameSize(int width, int height) override;
    std::vector<uint8_t> readPixels() override;
    void pollEvents(GLInputListener& listener) override;
    void setTextInputActive(bool active) override;
    bool isTextInputActive() const override;
    void injectEvent(const InputEvent& event) override;

private:
    SDLGLContextProvider() = default;
    bool init(const GLContextAttributes& attributes);
    bool translate(const SDL_Event& sdlEvent, InputEvent& event) const;
    bool translateWindowEvent(const SDL_WindowEvent& sdlEvent, InputEvent& event) const;
    void pushTouch(const InputEvent& event) const;
    void pushText(const InputEvent& event) const;
    void pushKey(const InputEvent& event) const;
    void pushResize(const InputEvent& event) const;
    void pushWindowState(const InputEvent& event) const;
    // Drawable pixels per window unit, which differ on high-density screens.
    float pixelRatioX() const;
    float pixelRatioY() const;

    bool _videoStarted = false;
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    Uint32 _touchCancelledEvent = 0;
};

NS_CC_END
