/*
 * Holds the table of GL context providers and picks one by name. An explicit request wins over
 * CC_GL_BACKEND, which wins over a default that depends on whether a display is announced.
 * create() reads the environment, lets chooseBackend settle the name and calls the matching
 * entry's factory; a failed factory or an unknown name gives null, and no other backend is tried.
 */
#include <cstdlib>

#include "base/Log.h"
#include "platform/linux/GLContextProvider.h"
#include "platform/linux/headless/HeadlessGLContextProvider.h"
#include "platform/linux/sdl/SDLGLContextProvider.h"

NS_CC_BEGIN

namespace {

bool isSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

}  // namespace

const std::vector<GLContextProvider::Backend>& GLContextProvider::getBackends() {
    static const std::vector<Backend> backends = {
        {"headless", "EGL surfaceless context drawing into a frame buffer object; no window",
         &HeadlessGLContextProvider::create},
        {"sdl", "SDL2 window with a GL ES 2.0 context; the mouse acts as one finger",
         &SDLGLContextProvider::create},
    };
    return backends;
}

std::string GLContextProvider::chooseBackend(const std::string& requested, const char* environmentOverride,
                                             bool hasDisplay) {
    if (!requested.empty()) return requested;
    // An empty variable counts as unset: with no request, CC_GL_BACKEND="" and DISPLAY=":0" give
    // "sdl".
    if (isSet(environmentOverride)) return environmentOverride;
    return hasDisplay ? "sdl" : "headless";
}

std::unique_ptr<GLContextProvider> GLContextProvider::create(const GLContextAttributes& attributes,
                                                             const std::string& backend) {
    const bool hasDisplay = isSet(std::getenv("DISPLAY")) || isSet(std::getenv("WAYLAND_DISPLAY"));
    const std::string name = chooseBackend(backend, std::getenv("CC_GL_BACKEND"), hasDisplay);
    for (const Backend& candidate : getBackends()) {
        if (name != candidate.name) continue;
        auto provider = candidate.create(attributes);
        if (!provider) log("GL backend \"%s\" could not create a context", candidate.name);
        return provider;
    }
    // The known names are written out by hand, so a new table entry has to be added here too.
    log("Unknown GL backend \"%s\" (known: headless, sdl)", name.c_str());
    return nullptr;
}

NS_CC_END
