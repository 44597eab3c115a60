#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/EventTouch.h"
#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

NS_CC_BEGIN

class Renderer;
class Scene;
class Touch;

// Colour, depth and stencil sizes of the GL surface, set before the native view is made.
struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
};

// How the design resolution is mapped onto the frame.
enum class ResolutionPolicy : int {
    EXACT_FIT = 0,     // independent x and y scales
    NO_BORDER = 1,     // both scales the larger one; the design area is cropped
    SHOW_ALL = 2,      // both scales the smaller one; borders appear
    FIXED_HEIGHT = 3,  // the y scale; the design width follows the frame
    FIXED_WIDTH = 4,   // the x scale; the design height follows the frame
    UNKNOWN = 5,       // not set yet; behaves like EXACT_FIT
};

// The engine's window onto the screen: frame size in pixels, design resolution in design units, the
// policy between them, and the entry of touch input. The native view hands it raw touches in frame
// pixels (origin top left); it keeps one Touch per finger in one of 15 slots and reports them in
// design units through the director's event dispatcher.
class GLView : public Ref {
public:
    static void setGLContextAttrs(GLContextAttrs& glContextAttrs);
    static GLContextAttrs getGLContextAttrs();

    GLView() = default;
    ~GLView() override = default;

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents();
    virtual void pollEvents() {}
    virtual const Size& getFrameSize() const { return _screenSize; }
    // Also resets the design size to the frame size until a design resolution is set again.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float /*zoomFactor*/) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual void setCursorVisible(bool /*isVisible*/) {}
    virtual int getRetinaFactor() const { return 1; }
    virtual bool setContentScaleFactor(float /*scaleFactor*/) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    virtual void* getEAGLView() const { return nullptr; }
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    // Ignored when a side is 0.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual Rect getScissorRect() const;
    virtual void setViewName(const std::string& viewname) { _viewName = viewname; }
    // Raw touches: platform ids (the same for one finger from began to ended) and positions in frame
    // pixels, origin top left.
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[], float ms[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

    const std::string& getViewName() const { return _viewName; }
    const Rect& getViewPortRect() const { return _viewPortRect; }
    // Where the frame lies in the window's pixels (from the bottom left): (0, 0) unless the window was
    // made larger than the frame, which then stands in the middle of it.
    const Vec2& getFrameOrigin() const { return _frameOrigin; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // One frame of the running scene, through its cameras.
    void renderScene(Scene* scene, Renderer* renderer);

    // The fingers currently held, by slot; for inspection.
    static std::vector<Touch*> getAllTouches();

protected:
    void updateDesignResolutionSize();
    void handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, intptr_t ids[], float xs[],
                                    float ys[]);
    Vec2 toDesign(float x, float y) const;

    static GLContextAttrs _glContextAttrs;

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    Vec2 _frameOrigin;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
};

NS_CC_END
