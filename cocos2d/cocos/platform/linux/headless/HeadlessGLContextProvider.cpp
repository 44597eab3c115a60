/*
 * Renders OpenGL ES 2.0 off screen: an EGL context without any surface draws into a frame buffer
 * object whose pixels can be read back. Creation takes the shared display, makes a context current
 * and then builds the frame buffer, in that order, since the GL calls need the context. Resizing
 * goes through the same storage allocation as the first build. Input comes from no device;
 * injected and resize events wait in one queue until they are polled.
 */
#include "platform/linux/headless/HeadlessGLContextProvider.h"

#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <utility>

#include "base/Log.h"

NS_CC_BEGIN

namespace {

// Matches whole words only, since one extension name can be the start of another. Looking for
// GL_OES_depth24 in "GL_OES_depth24x GL_OES_depth24", the first hit fails because an x follows it,
// and the search goes on behind it to the second, which ends the string and matches. A null list
// has no extensions.
bool hasExtension(const char* extensions, const char* name) {
    if (extensions == nullptr) return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(extensions, name); p != nullptr; p = std::strstr(p + length, name)) {
        const bool startsWord = p == extensions || p[-1] == ' ';
        const bool endsWord = p[length] == '\0' || p[length] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

bool hasGLExtension(const char* name) {
    return hasExtension(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

// One surfaceless display serves every provider of the process. It is never terminated: terminating
// would pull it from under other contexts, and in sanitizer builds the unloaded driver leaves leak reports.
EGLDisplay surfacelessDisplay() {
    // The initialiser runs once per process and its result is kept even when it is EGL_NO_DISPLAY,
    // so after a failure later providers fail too, without another attempt.
    static EGLDisplay display = [] {
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            log("EGL: the surfaceless platform is not available");
            return EGL_NO_DISPLAY;
        }
        // An extension function is not sure to be exported by the EGL library, so its address is
        // asked for at run time.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
        EGLDisplay candidate =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, nullptr, nullptr)) {
            log("EGL: cannot initialise the surfaceless display (0x%04X)", eglGetError());
            return EGL_NO_DISPLAY;
        }
        return candidate;
    }();
    return display;
}

}  // namespace

// Gives null when either step fails; the destructor of the half-built provider then frees what was
// already made.
std::unique_ptr<GLContextProvider> HeadlessGLContextProvider::create(const GLContextAttributes& attributes) {
    std::unique_ptr<HeadlessGLContextProvider> provider(new HeadlessGLContextProvider(attributes));
    if (!provider->initContext() || !provider->initFramebuffer()) return nullptr;
    return provider;
}

HeadlessGLContextProvider::HeadlessGLContextProvider(const GLContextAttributes& attributes)
    : _attributes(attributes), _width(attributes.width), _height(attributes.height) {}

HeadlessGLContextProvider::~HeadlessGLContextProvider() {
    if (_context == EGL_NO_CONTEXT) return;
    // The frame buffer's names belong to this context, so it has to be current while they are
    // deleted.
    if (eglGetCurrentContext() != _context)
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context);
    deleteFramebuffer();
    // EGL puts off destroying a context that is still current, so it is let go first. The thread
    // is left without a current context, and another provider must call makeCurrent before it
    // draws.
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(_display, _context);
}

bool HeadlessGLContextProvider::initContext() {
    _display = surfacelessDisplay();
    if (_display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API)) return false;
    // Without a surface type no configuration matches, although no surface is ever made.
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,      EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_RED_SIZE,     _attributes.redBits,  EGL_GREEN_SIZE,      _attributes.greenBits,
        EGL_BLUE_SIZE,    _attributes.blueBits, EGL_ALPHA_SIZE,      _attributes.alphaBits,
        EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig succeeds even when nothing matches, so the count has to be tested as well.
    if (!eglChooseConfig(_display, configAttributes, &config, 1, &count) || count == 0) {
        log("EGL: no configuration for an OpenGL ES 2.0 context");
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    _context = eglCreateContext(_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (_context == EGL_NO_CONTEXT) {
        log("EGL: cannot create an OpenGL ES 2.0 context (0x%04X)", eglGetError());
        return false;
    }
    return eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context);
}

bool HeadlessGLContextProvider::initFramebuffer() {
    glGenFramebuffers(1, &_framebuffer);
    glGenRenderbuffers(1, &_colorRenderbuffer);
    const bool wantsDepth = _attributes.depthBits > 0;
    const bool wantsStencil = _attributes.stencilBits > 0;
    // With both depth and stencil wanted and the extension present, one renderbuffer serves both
    // and _stencilRenderbuffer stays 0. allocateStorage takes a zero name to mean that there is no
    // such buffer. The extension query needs the current context from initContext.
    _packedDepthStencil = wantsDepth && wantsStencil && hasGLExtension("GL_OES_packed_depth_stencil");
    if (wantsDepth) glGenRenderbuffers(1, &_depthRenderbuffer);
    if (wantsStencil && !_packedDepthStencil) glGenRenderbuffers(1, &_stencilRenderbuffer);
    return allocateStorage();
}

// Gives the existing renderbuffers storage of _width by _height, so a resize keeps the names and
// callers holding the default frame buffer's name can go on using it. Leaves that frame buffer
// bound and the viewport covering it.
bool HeadlessGLContextProvider::allocateStorage() {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _colorRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, _width, _height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorRenderbuffer);
    if (_depthRenderbuffer != 0) {
        // The requested depth bits only decide whether there is a depth buffer, not its precision:
        // a request for 16 gets 24 where an extension offers it. 16 bits is the depth format that
        // core OpenGL ES 2.0 guarantees.
        const GLenum depthFormat = _packedDepthStencil                ? GL_DEPTH24_STENCIL8_OES
                                   : hasGLExtension("GL_OES_depth24") ? GL_DEPTH_COMPONENT24_OES
                                                                      : GL_DEPTH_COMPONENT16;
        glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, _width, _height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderbuffer);
        if (_packedDepthStencil) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      _depthRenderbuffer);
        }
    }
    if (_stencilRenderbuffer != 0) {
        glBindRenderbuffer(GL_RENDERBUFFER, _stencilRenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, _width, _height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  _stencilRenderbuffer);
    }
    glViewport(0, 0, _width, _height);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("Headless frame buffer %dx%d is incomplete (0x%04X)", _width, _height, status);
        return false;
    }
    return true;
}

void HeadlessGLContextProvider::deleteFramebuffer() {
    const GLuint renderbuffers[] = {_colorRenderbuffer, _depthRenderbuffer, _stencilRenderbuffer};
    // GL ignores zero names, so buffers that were never made need no test.
    glDeleteRenderbuffers(3, renderbuffers);
    glDeleteFramebuffers(1, &_framebuffer);
    _framebuffer = _colorRenderbuffer = _depthRenderbuffer = _stencilRenderbuffer = 0;
}

bool HeadlessGLContextProvider::makeCurrent() {
    if (!eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context)) return false;
    // Without a surface, frame buffer 0 has nothing to draw into, so the object is bound again in
    // case other code left something else bound.
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    return true;
}

void HeadlessGLContextProvider::swapBuffers() {
    // Nothing is presented; flushing keeps the frame's work from piling up across frames.
    glFlush();
}

void HeadlessGLContextProvider::setFrameSize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == _width && height == _height)) return;
    if (!makeCurrent()) return;
    // Set before allocateStorage, which reads them. The listener learns of the new size at the
    // next pollEvents, not from within this call.
    _width = width;
    _height = height;
    allocateStorage();
    InputEvent resized;
    resized.type = InputEvent::Type::WindowResized;
    resized.width = width;
    resized.height = height;
    _pending.push_back(resized);
}

std::vector<uint8_t> HeadlessGLContextProvider::readPixels() {
    return readFramebuffer(_framebuffer, _width, _height);
}

void HeadlessGLContextProvider::pollEvents(GLInputListener& listener) {
    // Events injected by listeners while delivering wait for the next poll.
    std::deque<InputEvent> events;
    // Swapping leaves _pending free for listeners to add to; adding to the deque being walked
    // would invalidate the loop's iterators.
    events.swap(_pending);
    for (const InputEvent& event : events) deliver(event, _textInputActive, listener);
}

NS_CC_END
