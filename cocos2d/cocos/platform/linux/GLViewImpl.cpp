/*
 * Connects the engine's GL view to a native GLSurfaceView and keeps the picture in its launch
 * shape when the window changes size. Both ways of making a view end in adoptEAGLView, which takes
 * a reference and records the surface's pixel size as frame, design and launch size. Later calls
 * to setFrameSize and setDesignResolutionSize replace those records, and surfaceDidResize works
 * from them. The pixel and depth formats are static, shared by all views, and are refreshed from
 * the context attributes just before initWithRect makes a surface.
 */
#include "platform/linux/GLViewImpl.h"

#include <algorithm>
#include <new>

#include "platform/linux/DisplayLink.h"

NS_CC_BEGIN

namespace {

constexpr GLenum kDepth24Stencil8 = 0x88F0;
constexpr GLenum kDepth16 = 0x81A5;

}  // namespace

GLSurfaceView::PixelFormat GLViewImpl::_pixelFormat = GLSurfaceView::PixelFormat::RGB565;
GLenum GLViewImpl::_depthFormat = kDepth16;

GLViewImpl* GLViewImpl::createWithEAGLView(void* eaglView) {
    auto* view = new (std::nothrow) GLViewImpl();
    if (view && view->initWithEAGLView(eaglView)) {
        view->autorelease();
        return view;
    }
    // Reached when allocation or init failed. The object was not autoreleased, so it is deleted
    // directly; deleting a null pointer does nothing.
    delete view;
    return nullptr;
}

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
    auto* view = new (std::nothrow) GLViewImpl();
    if (view && view->initWithFullScreen(viewName)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// Recognises only exact bit combinations and leaves the static formats as they were for others.
// For example, 24 depth bits with 0 stencil bits match neither depth case, so the 16-bit default
// stays unless an earlier call changed it.
void GLViewImpl::convertAttrs() {
    const GLContextAttrs attrs = getGLContextAttrs();
    if (attrs.redBits == 8 && attrs.greenBits == 8 && attrs.blueBits == 8 && attrs.alphaBits == 8) {
        _pixelFormat = GLSurfaceView::PixelFormat::RGBA8;
    } else if (attrs.redBits == 5 && attrs.greenBits == 6 && attrs.blueBits == 5 && attrs.alphaBits == 0) {
        _pixelFormat = GLSurfaceView::PixelFormat::RGB565;
    }
    if (attrs.depthBits == 24 && attrs.stencilBits == 8) {
        _depthFormat = kDepth24Stencil8;
    } else if (attrs.depthBits == 0 && attrs.stencilBits == 0) {
        _depthFormat = 0;
    }
}

GLViewImpl::~GLViewImpl() {
    CC_SAFE_RELEASE(_eaglview);
}

// The view must not be null, because its size is read below; both callers check first. The retain
// comes before the release so that adopting the view already held cannot drop its last reference.
void GLViewImpl::adoptEAGLView(GLSurfaceView* view) {
    // No window hierarchy owns the native view here, so this view keeps it alive.
    CC_SAFE_RETAIN(view);
    CC_SAFE_RELEASE(_eaglview);
    _eaglview = view;
    const float width = static_cast<float>(view->getWidth());
    const float height = static_cast<float>(view->getHeight());
    _screenSize = Size(width, height);
    _designResolutionSize = _screenSize;
    _requestedDesignSize = _screenSize;
    _launchFrameSize = _screenSize;
    _frameOrigin = Vec2::ZERO;
}

bool GLViewImpl::initWithEAGLView(void* eaglView) {
    if (eaglView == nullptr) return false;
    adoptEAGLView(static_cast<GLSurfaceView*>(eaglView));
    return true;
}

bool GLViewImpl::initWithFullScreen(const std::string& viewName) {
    const Size screen = GLSurfaceView::getMainScreenSize();
    return initWithRect(viewName, Rect(0, 0, screen.width, screen.height), 1.0f);
}

bool GLViewImpl::initWithRect(const std::string& viewName, const Rect& rect, float /*frameZoomFactor*/) {
    // Must run before the surface is created, since the two static formats are passed to it.
    convertAttrs();
    GLSurfaceView* view = GLSurfaceView::create(rect, _pixelFormat, _depthFormat, false, false, 0, viewName);
    if (view == nullptr) return false;
    view->setMultipleTouchEnabled(true);
    setViewName(viewName);
    adoptEAGLView(view);
    return true;
}

void GLViewImpl::end() {
    DisplayLink::destroy();
    // The native view goes with this view: there is no superview to take it out of.
    release();
}

bool GLViewImpl::isOpenGLReady() {
    return _eaglview != nullptr;
}

void GLViewImpl::swapBuffers() {
    if (_eaglview) _eaglview->swapBuffers();
}

void GLViewImpl::setIMEKeyboardState(bool open) {
    if (_eaglview == nullptr) return;
    if (open) {
        _eaglview->becomeFirstResponder();
    } else {
        _eaglview->resignFirstResponder();
    }
}

bool GLViewImpl::setContentScaleFactor(float contentScaleFactor) {
    _scaleX = _scaleY = contentScaleFactor;
    if (_eaglview) _eaglview->layoutSubviews();
    return true;
}

float GLViewImpl::getContentScaleFactor() const {
    return _eaglview ? _eaglview->getContentScaleFactor() : 1.0f;
}

bool GLViewImpl::isRetinaDisplay() const {
    // An exact comparison: a scale of 1.5 or 3 does not count as retina.
    return getContentScaleFactor() == 2.0f;
}

void GLViewImpl::pollEvents() {
    if (_eaglview) _eaglview->pollEvents();
}

bool GLViewImpl::windowShouldClose() {
    return _eaglview && _eaglview->windowShouldClose();
}

void GLViewImpl::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy) {
    // Refused before anything is stored, so a resize never applies a zero design size again.
    if (width == 0.0f || height == 0.0f) return;
    _requestedDesignSize = Size(width, height);
    GLView::setDesignResolutionSize(width, height, resolutionPolicy);
}

void GLViewImpl::setFrameSize(float width, float height) {
    GLView::setFrameSize(width, height);
    // Taken after the base class has set the frame, so later resizes keep this new shape, starting
    // from a frame at the window's origin.
    _launchFrameSize = _screenSize;
    _frameOrigin = Vec2::ZERO;
}

void GLViewImpl::surfaceDidResize() {
    if (_eaglview == nullptr) return;
    const Size window(static_cast<float>(_eaglview->getWidth()), static_cast<float>(_eaglview->getHeight()));
    // A surface without area is ignored and the last frame stays in force.
    if (window.width <= 0 || window.height <= 0) return;
    // Until the design resolution is set nothing is laid out yet: the frame is the window, as launched.
    if (_resolutionPolicy == ResolutionPolicy::UNKNOWN || _launchFrameSize.width <= 0 ||
        _launchFrameSize.height <= 0) {
        if (window.equals(_screenSize) && _frameOrigin.equals(Vec2::ZERO)) return;
        setFrameSize(window.width, window.height);
        updateDesignResolutionSize();
        return;
    }
    // The smaller ratio makes both sides fit. With a 960x640 launch frame and a 1920x1080 window
    // the ratios are 2 and 1.6875, so the frame becomes 1620x1080 and its origin (150, 0), leaving
    // a bar of 150 on each side.
    const float fit =
        std::min(window.width / _launchFrameSize.width, window.height / _launchFrameSize.height);
    // Exactly the launch shape (rounding one side to whole pixels would show the design a little more
    // or less than it was laid out for).
    const Size frame(_launchFrameSize.width * fit, _launchFrameSize.height * fit);
    const Vec2 origin((window.width - frame.width) / 2, (window.height - frame.height) / 2);
    if (frame.equals(_screenSize) && origin.equals(_frameOrigin)) return;
    const ResolutionPolicy policy = _resolutionPolicy;
    const Size requested = _requestedDesignSize;
    // The base version is called on purpose: the override would record the fitted frame as the
    // launch shape and reset the origin.
    GLView::setFrameSize(frame.width, frame.height);
    _frameOrigin = origin;
    GLView::setDesignResolutionSize(requested.width, requested.height, policy);
}

NS_CC_END
