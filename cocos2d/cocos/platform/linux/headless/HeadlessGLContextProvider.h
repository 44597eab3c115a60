#pragma once

#include <EGL/egl.h>

#include <deque>

#include "platform/linux/GLContextProvider.h"

NS_CC_BEGIN

// An OpenGL ES 2.0 context on Mesa's surfaceless EGL platform, drawing into a frame buffer object.
// Needs no display and no GPU, and gives the same bytes on every machine of one kind, which is why
// golden images come only from this backend.
class HeadlessGLContextProvider : public GLContextProvider {
public:
    static std::unique_ptr<GLContextProvider> create(const GLContextAttributes& attributes);
    ~HeadlessGLContextProvider() override;

    const char* getBackendName() const override { return "headless"; }
    bool isHeadless() const override { return true; }
    bool makeCurrent() override;
    void swapBuffers() override;
    int getFrameWidth() const override { return _width; }
    int getFrameHeight() const override { return _height; }
    GLuint getDefaultFramebuffer() const override { return _framebuffer; }
    void setFrameSize(int width, int height) override;
    std::vector<uint8_t> readPixels() override;
    void pollEvents(GLInputListener& listener) override;
    void setTextInputActive(bool active) override { _textInputActive = active; }
    bool isTextInputActive() const override { return _textInputActive; }
    void injectEvent(const InputEvent& event) override { _pending.push_back(event); }

private:
    explicit HeadlessGLContextProvider(const GLContextAttributes& attributes);
    bool initContext();
    bool initFramebuffer();
    bool allocateStorage();
    void deleteFramebuffer();

    GLContextAttributes _attributes;
    int _width;
    int _height;
    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLContext _context = EGL_NO_CONTEXT;
    GLuint _framebuffer = 0;
    GLuint _colorRenderbuffer = 0;
    GLuint _depthRenderbuffer = 0;
    GLuint _stencilRenderbuffer = 0;
    bool _packedDepthStencil = false;
    bool _textInputActive = false;
    std::deque<InputEvent> _pending;
};

NS_CC_END
