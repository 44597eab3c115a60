/*
 * Opens an SDL window with an OpenGL ES 2.0 context and carries input between SDL's queue and the
 * engine's InputEvent. In pollEvents each queued SDL event goes through translate, and what that
 * accepts goes on to the listener. injectEvent runs the other way: it pushes SDL events into the
 * same queue, so injected input is seen at a later poll and takes the same path as real input.
 * Both directions share kKeys, kWindowStates and the pixel scaling, so a change to one side needs
 * its inverse on the other. The other methods rely on init having succeeded.
 */
#include "platform/linux/sdl/SDLGLContextProvider.h"

#include <cstring>

#include "base/Log.h"

NS_CC_BEGIN

namespace {

// SDL has no event for a cancelled finger, so it travels as a user event: data1 carries the id,
// data2 the position as two floats.
static_assert(sizeof(void*) == 8, "the cancelled-touch event packs two floats into a pointer");

// Fingers from every touch device share one id space; injected fingers use device 0, so their id is kept.
intptr_t touchIdOf(SDL_TouchID device, SDL_FingerID finger) {
    // Each device gets a block of 65536 ids: finger 2 of device 1 becomes 65538. The sum is
    // unsigned so that a negative device id, such as the -1 SDL uses for the mouse, wraps instead
    // of overflowing.
    return static_cast<intptr_t>(static_cast<uint64_t>(finger) + static_cast<uint64_t>(device) * 0x10000u);
}

// Puts the bits of x in the low half and those of y in the high half: 1.0 and 2.0 give
// 0x400000003F800000. Nothing is allocated, so an event that is dropped from the queue leaks
// nothing.
void* packPosition(float x, float y) {
    uint32_t bits[2];
    std::memcpy(&bits[0], &x, sizeof(float));
    std::memcpy(&bits[1], &y, sizeof(float));
    return reinterpret_cast<void*>((static_cast<uintptr_t>(bits[1]) << 32) | bits[0]);
}

// The inverse of packPosition; narrowing to 32 bits cuts off y's half and leaves x. The pointer is
// a mere value here and must not be dereferenced.
void unpackPosition(void* packed, float& x, float& y) {
    const auto value = reinterpret_cast<uintptr_t>(packed);
    const auto xBits = static_cast<uint32_t>(value);
    const auto yBits = static_cast<uint32_t>(value >> 32);
    std::memcpy(&x, &xBits, sizeof(float));
    std::memcpy(&y, &yBits, sizeof(float));
}

struct KeyMapping {
    SDL_Keycode sdl;
    GLKey key;
};

// Searched from the top in both directions, so where two rows share a GLKey the upper one is what
// an injected key becomes: Return is sent as SDLK_RETURN and not as the keypad's Enter. Put
// further aliases below the preferred row.
constexpr KeyMapping kKeys[] = {
    {SDLK_BACKSPACE, GLKey::Backspace},
    {SDLK_RETURN, GLKey::Return},
    {SDLK_KP_ENTER, GLKey::Return},
    {SDLK_ESCAPE, GLKey::Escape},
    // The back key of keyboards and devices that have one.
    {SDLK_AC_BACK, GLKey::Escape},
    {SDLK_LEFT, GLKey::Left},
    {SDLK_RIGHT, GLKey::Right},
    {SDLK_UP, GLKey::Up},
    {SDLK_DOWN, GLKey::Down},
};

// A key without a row returns false and leaves key as it was; translate passes that false on, so
// the key press is dropped.
bool keyFromSDL(SDL_Keycode sdl, GLKey& key) {
    for (const KeyMapping& mapping : kKeys) {
        if (mapping.sdl != sdl) continue;
        key = mapping.key;
        return true;
    }
    return false;
}

// A GLKey without a row gives SDLK_UNKNOWN, which keyFromSDL has no row for either, so such an
// injected key is dropped at the poll.
SDL_Keycode keyToSDL(GLKey key) {
    for (const KeyMapping& mapping : kKeys) {
        if (mapping.key == key) return mapping.sdl;
    }
    return SDLK_UNKNOWN;
}

struct WindowStateMapping {
    SDL_WindowEventID sdl;
    InputEvent::Type type;
};

// A hidden window counts as minimised and a shown or maximised one as restored: window managers
// send one or the other, or both.
constexpr WindowStateMapping kWindowStates[] = {
    {SDL_WINDOWEVENT_FOCUS_LOST, InputEvent::Type::WindowFocusLost},
    {SDL_WINDOWEVENT_FOCUS_GAINED, InputEvent::Type::WindowFocusGained},
    {SDL_WINDOWEVENT_MINIMIZED, InputEvent::Type::WindowMinimized},
    {SDL_WINDOWEVENT_HIDDEN, InputEvent::Type::WindowMinimized},
    {SDL_WINDOWEVENT_RESTORED, InputEvent::Type::WindowRestored},
    {SDL_WINDOWEVENT_SHOWN, InputEvent::Type::WindowRestored},
    {SDL_WINDOWEVENT_MAXIMIZED, InputEvent::Type::WindowRestored},
};

// Length of the longest prefix of at most limit bytes that does not split a UTF-8 sequence.
size_t utf8PrefixLength(const std::string& text, size_t start, size_t limit) {
    // start must not lie past the end of the text, or the unsigned subtraction wraps. With a limit
    // of 31 and a three-byte character at bytes 30 to 32, byte 31 is a continuation byte, so the
    // length steps back to 30 and the character waits for the next piece.
    size_t length = std::min(limit, text.size() - start);
    // A piece that reaches the end of the text cuts nothing, so no boundary has to be looked for.
    if (start + length == text.size()) return length;
    while (length > 0 && (static_cast<unsigned char>(text[start + length]) & 0xC0) == 0x80) --length;
    return length;
}

}  // namespace

// When init stops halfway, the unique_ptr destroys the provider, and its destructor gives back
// whatever had been set up by then.
std::unique_ptr<GLContextProvider> SDLGLContextProvider::create(const GLContextAttributes& attributes) {
    std::unique_ptr<SDLGLContextProvider> provider(new SDLGLContextProvider());
    if (!provider->init(attributes)) return nullptr;
    return provider;
}

// The order matters: the hints come before the video start and the GL attributes before the
// window, since SDL reads them at those points.
bool SDLGLContextProvider::init(const GLContextAttributes& attributes) {
    // Makes SDL send finger events for the mouse as well, which is why translate has no case for
    // mouse motion and ignores the left button.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    // GL ES through EGL on X11 as well: a GLX context cannot be made current on a thread that
    // has had an EGL context current (the headless backend's), and EGL is the phone's path anyway.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("SDL: cannot start video: %s", SDL_GetError());
        return false;
    }
    // Set as soon as video runs, so that the destructor balances the start even if the window or
    // context fails below.
    _videoStarted = true;
    // The attributes only take effect on windows and contexts created after them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attributes.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attributes.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attributes.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A phone's screen keeps its size: the game lays its screens out once for the window's shape, so the
    // window is not resizable. A window manager that forces another size anyway (maximised, tiled) gets
    // the frame at the launch shape in the middle of it (GLViewImpl::surfaceDidResize).
    _window = SDL_CreateWindow(attributes.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               attributes.width, attributes.height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (_window == nullptr) {
        log("SDL: cannot create a window: %s", SDL_GetError());
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (_context == nullptr) {
        log("SDL: cannot create an OpenGL ES 2.0 context: %s", SDL_GetError());
        return false;
    }
    // SDL starts with text input on; the phone shows its keyboard only when a text field asks.
    SDL_StopTextInput();
    // Reserves an event type at run time; pushTouch sends cancelled touches under it and translate
    // recognises them by it.
    _touchCancelledEvent = SDL_RegisterEvents(1);
    return makeCurrent();
}

// Goes in the reverse order of init, as the context needs the window and the window needs video.
// The checks cover an init that failed partway.
SDLGLContextProvider::~SDLGLContextProvider() {
    if (_context != nullptr) SDL_GL_DeleteContext(_context);
    if (_window != nullptr) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Binding frame buffer 0 as well makes drawing go to the window even if another frame buffer was
// left bound in this context.
bool SDLGLContextProvider::makeCurrent() {
    if (SDL_GL_MakeCurrent(_window, _context) != 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void SDLGLContextProvider::swapBuffers() {
    SDL_GL_SwapWindow(_window);
}

// Counts drawable pixels, not window units; touch positions and resize events are scaled to match.
int SDLGLContextProvider::getFrameWidth() const {
    int width = 0;
    SDL_GL_GetDrawableSize(_window, &width, nullptr);
    return width;
}

int SDLGLContextProvider::getFrameHeight() const {
    int height = 0;
    SDL_GL_GetDrawableSize(_window, nullptr, &height);
    return height;
}

// A window 800 units wide with a drawable of 1600 pixels gives 2. A width of 0 gives 1, which
// avoids a division by zero.
float SDLGLContextProvider::pixelRatioX() const {
    int width = 0;
    SDL_GetWindowSize(_window, &width, nullptr);
    return width > 0 ? static_cast<float>(getFrameWidth()) / width : 1.0f;
}

float SDLGLContextProvider::pixelRatioY() const {
    int height = 0;
    SDL_GetWindowSize(_window, nullptr, &height);
    return height > 0 ? static_cast<float>(getFrameHeight()) / height : 1.0f;
}

// Takes pixels while SDL wants window units: 1600 pixels at a ratio of 2 ask for 800 units. Sizes
// of zero or less are ignored.
void SDLGLContextProvider::setFrameSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    SDL_SetWindowSize(_window, static_cast<int>(width / pixelRatioX()),
                      static_cast<int>(height / pixelRatioY()));
}

std::vector<uint8_t> SDLGLContextProvider::readPixels() {
    return readFramebuffer(0, getFrameWidth(), getFrameHeight());
}

void SDLGLContextProvider::setTextInputActive(bool active) {
    if (active) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

bool SDLGLContextProvider::isTextInputActive() const {
    return SDL_IsTextInputActive() == SDL_TRUE;
}

void SDLGLContextProvider::pollEvents(GLInputListener& listener) {
    SDL_Event sdlEvent;
    while (SDL_PollEvent(&sdlEvent)) {
        InputEvent event;
        // The text input state is asked for again at each event, so a handler that starts or stops
        // text input affects how the next event of the same poll is delivered.
        if (translate(sdlEvent, event)) deliver(event, isTextInputActive(), listener);
    }
}

// The result decides whether event may be used: on false it can be partly filled, as with an
// unmapped key, whose type is already set. Only the fields that belong to the type are written.
bool SDLGLContextProvider::translate(const SDL_Event& sdlEvent, InputEvent& event) const {
    switch (sdlEvent.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            event.type = sdlEvent.type == SDL_FINGERDOWN     ? InputEvent::Type::TouchBegan
                         : sdlEvent.type == SDL_FINGERMOTION ? InputEvent::Type::TouchMoved
                                                             : InputEvent::Type::TouchEnded;
            event.touchId = touchIdOf(sdlEvent.tfinger.touchId, sdlEvent.tfinger.fingerId);
            // SDL gives finger positions as fractions of the window: 0.5 in a frame 1280 pixels
            // wide becomes 640.
            event.x = sdlEvent.tfinger.x * static_cast<float>(getFrameWidth());
            event.y = sdlEvent.tfinger.y * static_cast<float>(getFrameHeight());
            return true;
        case SDL_TEXTINPUT:
            event.type = InputEvent::Type::TextInserted;
            event.text = sdlEvent.text.text;
            return true;
        case SDL_TEXTEDITING:
            event.type = InputEvent::Type::TextEditing;
            event.text = sdlEvent.edit.text;
            return true;
        case SDL_TEXTEDITING_EXT:
            event.type = InputEvent::Type::TextEditing;
            // The extended event owns its text on the heap. It has to be copied into event.text
            // before the free below, and a given event must be translated only once.
            event.text = sdlEvent.editExt.text != nullptr ? sdlEvent.editExt.text : "";
            SDL_free(sdlEvent.editExt.text);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            event.type =
                sdlEvent.type == SDL_KEYDOWN ? InputEvent::Type::KeyPressed : InputEvent::Type::KeyReleased;
            // Looks at the key symbol, which follows the keyboard layout, not at the physical
            // scancode.
            return keyFromSDL(sdlEvent.key.keysym.sym, event.key);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A mouse's back button is the back key; its other buttons already arrive as the finger.
            if (sdlEvent.button.button != SDL_BUTTON_X1 || sdlEvent.button.which == SDL_TOUCH_MOUSEID)
                return false;
            event.type = sdlEvent.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::KeyPressed
                                                              : InputEvent::Type::KeyReleased;
            event.key = GLKey::Escape;
            return true;
        // By default SDL follows the closing of its last window with SDL_QUIT, so the listener can
        // get WindowClose twice for one click.
        case SDL_QUIT:
            event.type = InputEvent::Type::WindowClose;
            return true;
        case SDL_WINDOWEVENT:
            return translateWindowEvent(sdlEvent.window, event);
        default:
            break;
    }
    // The type is known only at run time and so cannot be a case label. 0 is the field's value
    // before init has registered the type.
    if (_touchCancelledEvent == 0 || sdlEvent.type != _touchCancelledEvent) return false;
    event.type = InputEvent::Type::TouchCancelled;
    // The position was packed in pixels, so unlike the finger events it is not scaled.
    event.touchId = reinterpret_cast<intptr_t>(sdlEvent.user.data1);
    unpackPosition(sdlEvent.user.data2, event.x, event.y);
    return true;
}

bool SDLGLContextProvider::translateWindowEvent(const SDL_WindowEvent& sdlEvent, InputEvent& event) const {
    if (sdlEvent.event == SDL_WINDOWEVENT_CLOSE) {
        event.type = InputEvent::Type::WindowClose;
        return true;
    }
    for (const WindowStateMapping& mapping : kWindowStates) {
        if (mapping.sdl != sdlEvent.event) continue;
        event.type = mapping.type;
        return true;
    }
    // SDL sends SIZE_CHANGED for any change of size, and RESIZED in addition when the change came
    // from outside. Taking only the first reports each change once.
    if (sdlEvent.event != SDL_WINDOWEVENT_SIZE_CHANGED) return false;
    event.type = InputEvent::Type::WindowResized;
    // Converts window units to pixels; adding 0.5 before the cut rounds to the nearest: 333 units
    // at a ratio of 1.5 are 499.5 pixels and become 500.
    event.width = static_cast<int>(static_cast<float>(sdlEvent.data1) * pixelRatioX() + 0.5f);
    event.height = static_cast<int>(static_cast<float>(sdlEvent.data2) * pixelRatioY() + 0.5f);
    return true;
}

// Only queues: the listener hears nothing until pollEvents runs.
void SDLGLContextProvider::injectEvent(const InputEvent& event) {
    switch (event.type) {
        case InputEvent::Type::TouchBegan:
        case InputEvent::Type::TouchMoved:
        case InputEvent::Type::TouchEnded:
        case InputEvent::Type::TouchCancelled:
            pushTouch(event);
            return;
        case InputEvent::Type::TextInserted:
        case InputEvent::Type::TextEditing:
            pushText(event);
            return;
        case InputEvent::Type::KeyPressed:
        case InputEvent::Type::KeyReleased:
            pushKey(event);
            return;
        case InputEvent::Type::WindowClose: {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            return;
        }
        case InputEvent::Type::WindowResized:
            pushResize(event);
            return;
        case InputEvent::Type::WindowFocusLost:
        case InputEvent::Type::WindowFocusGained:
        case InputEvent::Type::WindowMinimized:
        case InputEvent::Type::WindowRestored:
            pushWindowState(event);
            return;
    }
}

void SDLGLContextProvider::pushTouch(const InputEvent& event) const {
    SDL_Event sdlEvent{};
    // SDL's user event has no finger fields, so the id travels as a pointer value and the position
    // stays in pixels.
    if (event.type == InputEvent::Type::TouchCancelled) {
        sdlEvent.type = _touchCancelledEvent;
        sdlEvent.user.windowID = SDL_GetWindowID(_window);
        sdlEvent.user.data1 = reinterpret_cast<void*>(event.touchId);
        sdlEvent.user.data2 = packPosition(event.x, event.y);
        SDL_PushEvent(&sdlEvent);
        return;
    }
    sdlEvent.type = event.type == InputEvent::Type::TouchBegan   ? SDL_FINGERDOWN
                    : event.type == InputEvent::Type::TouchMoved ? SDL_FINGERMOTION
                                                                 : SDL_FINGERUP;
    sdlEvent.tfinger.touchId = 0;
    sdlEvent.tfinger.fingerId = event.touchId;
    // Undoes the scaling in translate: pixel 640 of 1280 is sent as 0.5.
    sdlEvent.tfinger.x = event.x / static_cast<float>(getFrameWidth());
    sdlEvent.tfinger.y = event.y / static_cast<float>(getFrameHeight());
    sdlEvent.tfinger.pressure = 1.0f;
    sdlEvent.tfinger.windowID = SDL_GetWindowID(_window);
    SDL_PushEvent(&sdlEvent);
}

void SDLGLContextProvider::pushText(const InputEvent& event) const {
    const Uint32 windowID = SDL_GetWindowID(_window);
    if (event.type == InputEvent::Type::TextEditing) {
        SDL_Event sdlEvent{};
        // The fixed buffer holds 31 bytes; longer compositions travel in SDL's extended event.
        if (event.text.size() < sizeof(sdlEvent.edit.text)) {
            sdlEvent.type = SDL_TEXTEDITING;
            sdlEvent.edit.windowID = windowID;
            // The extra byte is the terminator; 31 bytes of text and their zero just fill the
            // buffer of 32.
            std::memcpy(sdlEvent.edit.text, event.text.c_str(), event.text.size() + 1);
        } else {
            sdlEvent.type = SDL_TEXTEDITING_EXT;
            sdlEvent.editExt.windowID = windowID;
            // Copied with SDL's allocator because translate releases it with SDL_free.
            sdlEvent.editExt.text = SDL_strdup(event.text.c_str());
        }
        // Anything but 1 means the event was filtered out or failed to queue. translate will then
        // never see it, so the copy is freed here.
        if (SDL_PushEvent(&sdlEvent) != 1 && sdlEvent.type == SDL_TEXTEDITING_EXT)
            SDL_free(sdlEvent.editExt.text);
        return;
    }
    // Typed text arrives in pieces of at most 31 bytes, each whole UTF-8 sequences, as SDL delivers it.
    for (size_t start = 0; start < event.text.size();) {
        SDL_Event sdlEvent{};
        sdlEvent.type = SDL_TEXTINPUT;
        sdlEvent.text.windowID = windowID;
        // Leaving one byte out keeps the zero from the event's initialisation as the terminator.
        // 40 ASCII letters travel as pieces of 31 and 9; an empty text sends nothing.
        const size_t length = utf8PrefixLength(event.text, start, sizeof(sdlEvent.text.text) - 1);
        // Happens only with 31 continuation bytes in a row, which is not valid UTF-8. The rest of
        // the text is dropped, since a step of 0 would loop forever.
        if (length == 0) return;
        std::memcpy(sdlEvent.text.text, event.text.data() + start, length);
        SDL_PushEvent(&sdlEvent);
        start += length;
    }
}

void SDLGLContextProvider::pushKey(const InputEvent& event) const {
    SDL_Event sdlEvent{};
    const bool pressed = event.type == InputEvent::Type::KeyPressed;
    sdlEvent.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    sdlEvent.key.windowID = SDL_GetWindowID(_window);
    sdlEvent.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    sdlEvent.key.keysym.sym = keyToSDL(event.key);
    // Derived from the symbol so that the two describe the same key under the current layout.
    sdlEvent.key.keysym.scancode = SDL_GetScancodeFromKey(sdlEvent.key.keysym.sym);
    SDL_PushEvent(&sdlEvent);
}

void SDLGLContextProvider::pushWindowState(const InputEvent& event) const {
    SDL_Event sdlEvent{};
    sdlEvent.type = SDL_WINDOWEVENT;
    sdlEvent.window.windowID = SDL_GetWindowID(_window);
    // The first row with the type wins, so WindowMinimized is sent as MINIMIZED rather than
    // HIDDEN, and WindowRestored as RESTORED. translate maps either form back to the same type.
    for (const WindowStateMapping& mapping : kWindowStates) {
        if (mapping.type != event.type) continue;
        sdlEvent.window.event = mapping.sdl;
        SDL_PushEvent(&sdlEvent);
        return;
    }
}

void SDLGLContextProvider::pushResize(const InputEvent& event) const {
    SDL_Event sdlEvent{};
    sdlEvent.type = SDL_WINDOWEVENT;
    sdlEvent.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    sdlEvent.window.windowID = SDL_GetWindowID(_window);
    // The inverse of translateWindowEvent: 1600 pixels at a ratio of 2 are sent as 800 units. Only
    // the event is sent; the window itself keeps its size.
    sdlEvent.window.data1 = static_cast<Sint32>(static_cast<float>(event.width) / pixelRatioX() + 0.5f);
    sdlEvent.window.data2 = static_cast<Sint32>(static_cast<float>(event.height) / pixelRatioY() + 0.5f);
    SDL_PushEvent(&sdlEvent);
}

NS_CC_END
