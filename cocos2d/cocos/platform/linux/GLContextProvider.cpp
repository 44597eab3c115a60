/*
 * Turns queued or native window events into listener calls, and reads frame buffers back for the
 * backends. deliver sends each event to its callback and filters text by whether text input is
 * active. Window states go through two flags, _appActive and _inBackground, which remember what
 * the listener last heard, so repeated window events cause no repeated lifecycle calls.
 */
#include "platform/linux/GLContextProvider.h"

#include <cstring>

NS_CC_BEGIN

namespace {

bool isTextEvent(InputEvent::Type type) {
    return type == InputEvent::Type::TextInserted || type == InputEvent::Type::TextEditing;
}

// The listener hears the key itself first and its text effect second; with text input off it hears
// the key alone.
void deliverKeyPress(GLKey key, bool textInputActive, GLInputListener& listener) {
    listener.onKey(key, true);
    if (!textInputActive) return;
    // A phone keyboard reports return as typed text and backspace as a deletion, not as keys.
    if (key == GLKey::Return) listener.onTextInserted("\n");
    if (key == GLKey::Backspace) listener.onDeleteBackward();
}

}  // namespace

void GLContextProvider::deliver(const InputEvent& event, bool textInputActive, GLInputListener& listener) {
    if (isTextEvent(event.type) && !textInputActive) return;
    switch (event.type) {
        case InputEvent::Type::TouchBegan:
            listener.onTouchBegan(event.touchId, event.x, event.y);
            break;
        case InputEvent::Type::TouchMoved:
            listener.onTouchMoved(event.touchId, event.x, event.y);
            break;
        case InputEvent::Type::TouchEnded:
            listener.onTouchEnded(event.touchId, event.x, event.y);
            break;
        case InputEvent::Type::TouchCancelled:
            listener.onTouchCancelled(event.touchId, event.x, event.y);
            break;
        case InputEvent::Type::TextInserted:
            if (!event.text.empty()) listener.onTextInserted(event.text);
            break;
        case InputEvent::Type::TextEditing:
            // Unlike inserted text, an empty composition is passed on, because it tells the
            // listener that composing has ended.
            listener.onTextEditing(event.text);
            break;
        case InputEvent::Type::KeyPressed:
            deliverKeyPress(event.key, textInputActive, listener);
            break;
        case InputEvent::Type::KeyReleased:
            listener.onKey(event.key, false);
            break;
        case InputEvent::Type::WindowClose:
            listener.onWindowClose();
            break;
        case InputEvent::Type::WindowResized:
            listener.onWindowResized(event.width, event.height);
            break;
        case InputEvent::Type::WindowFocusLost:
        case InputEvent::Type::WindowFocusGained:
        case InputEvent::Type::WindowMinimized:
        case InputEvent::Type::WindowRestored:
            deliverWindowState(event.type, listener);
            break;
    }
}

void GLContextProvider::deliverWindowState(InputEvent::Type type, GLInputListener& listener) {
    switch (type) {
        case InputEvent::Type::WindowFocusLost:
            resignActive(listener);
            break;
        case InputEvent::Type::WindowFocusGained:
            // A minimised window that gets focus is still out of sight; its restore brings it back.
            if (!_inBackground) becomeActive(listener);
            break;
        case InputEvent::Type::WindowMinimized:
            // Focus loss may or may not have come first. If it did, resignActive does nothing
            // here; if not, it supplies the missing step before the background call.
            resignActive(listener);
            if (_inBackground) break;
            _inBackground = true;
            listener.onDidEnterBackground();
            break;
        case InputEvent::Type::WindowRestored:
            // Also sent when a visible window leaves the maximised state: nothing changes then.
            if (!_inBackground) break;
            _inBackground = false;
            listener.onWillEnterForeground();
            // After focus lost, minimised and restored, the listener has heard resign active,
            // enter background, enter foreground and become active, once each.
            becomeActive(listener);
            break;
        default:
            break;
    }
}

void GLContextProvider::resignActive(GLInputListener& listener) {
    if (!_appActive) return;
    // The flag changes before the callback, so an event delivered from inside it already sees the
    // new state.
    _appActive = false;
    listener.onWillResignActive();
}

void GLContextProvider::becomeActive(GLInputListener& listener) {
    if (_appActive) return;
    _appActive = true;
    listener.onDidBecomeActive();
}

std::vector<uint8_t> GLContextProvider::readFramebuffer(GLuint framebuffer, int width, int height) {
    // Widening before multiplying keeps the size arithmetic in size_t rather than int.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> pixels(rowBytes * height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Rows of four-byte pixels are already multiples of 4, so this alignment adds no padding: a
    // width of 3 gives 12 bytes, matching rowBytes. Another setting left behind could make GL
    // write past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up.
    std::vector<uint8_t> row(rowBytes);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 then 1 and 3 change places,
    // and row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = pixels.data() + top * rowBytes;
        uint8_t* lower = pixels.data() + bottom * rowBytes;
        std::memcpy(row.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, row.data(), rowBytes);
    }
    return pixels;
}

NS_CC_END
