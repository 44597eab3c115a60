#pragma once

#include <GLES2/gl2.h>

#include <string>

#include "platform/GLView.h"
#include "platform/linux/GLSurfaceView.h"

NS_CC_BEGIN

// The GL view of the Linux build, over a GLSurfaceView (the native view; getEAGLView() returns it).
class GLViewImpl : public GLView {
public:
    // A view over a native view made by the launch code; frame and design size become its pixel size.
    // Autoreleased; nullptr when there is no native view.
    static GLViewImpl* createWithEAGLView(void* eaglView);
    // A view with a full-screen native view of its own. Autoreleased; nullptr when no surface can be made.
    static GLViewImpl* create(const std::string& viewName);
    // The native formats that the context attributes ask for (see GLView::setGLContextAttrs).
    static void convertAttrs();
    static GLSurfaceView::PixelFormat getPixelFormat() { return _pixelFormat; }
    static GLenum getDepthFormat() { return _depthFormat; }

    bool initWithFullScreen(const std::string& viewName);
    bool initWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor);
    bool initWithEAGLView(void* eaglView);

    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;
    bool setContentScaleFactor(float contentScaleFactor) override;
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override;
    void* getEAGLView() const override { return _eaglview; }

    // The window is not driven by a platform run loop here: the frame loop polls it, and the run
    // loop asks whether its window was closed.
    void pollEvents() override;
    bool windowShouldClose() override;
    void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy) override;
    // The launch asks for the frame: its shape is the one the screens are laid out for.
    void setFrameSize(float width, float height) override;
    // The surface was resized (the window; the program keeps it at its launch size, but a window manager
    // may force another, maximised or tiled). The screens were laid out once for the launch shape, so
    // the frame keeps that shape: it grows or shrinks to the largest it can be inside the window,
    // centred, with bars beside it, and the design resolution is applied to it again. Every control
    // stays inside the window and under the finger that aims at it.
    void surfaceDidResize();

protected:
    GLViewImpl() = default;
    ~GLViewImpl() override;

    void adoptEAGLView(GLSurfaceView* view);

    static GLSurfaceView::PixelFormat _pixelFormat;
    static GLenum _depthFormat;

    GLSurfaceView* _eaglview = nullptr;
    // The design resolution as asked for; the policies that widen it are applied to this again.
    Size _requestedDesignSize;
    // The frame size the launch set (or the surface had when adopted): the shape kept on a resize.
    Size _launchFrameSize;
};

NS_CC_END
