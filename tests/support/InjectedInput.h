#pragma once

// Input as the window would report it, queued on the shared context and delivered by the next poll of
// the surface view (the next frame of the director). Positions are window points with y up.
//
//   cctest::InjectedInput input(gl());
//   input.tap(240, 160);
//   input.text("hi");
//   stepFrame();

#include <cstdint>
#include <string>

#include "platform/linux/GLContextProvider.h"

namespace cctest {

class InjectedInput {
public:
    explicit InjectedInput(cocos2d::GLContextProvider& gl) : _gl(gl) {}

    void touch(cocos2d::InputEvent::Type type, float x, float y, intptr_t id = 1) {
        cocos2d::InputEvent event;
        event.type = type;
        event.touchId = id;
        event.x = x;
        event.y = static_cast<float>(_gl.getFrameHeight()) - y;
        _gl.injectEvent(event);
    }
    void tap(float x, float y, intptr_t id = 1) {
        touch(cocos2d::InputEvent::Type::TouchBegan, x, y, id);
        touch(cocos2d::InputEvent::Type::TouchEnded, x, y, id);
    }
    // Typed or pasted text, UTF-8.
    void text(const std::string& utf8) { textEvent(cocos2d::InputEvent::Type::TextInserted, utf8); }
    // The input method's current composition; empty when it ends.
    void composition(const std::string& utf8) { textEvent(cocos2d::InputEvent::Type::TextEditing, utf8); }
    void key(cocos2d::GLKey key) {
        cocos2d::InputEvent event;
        event.type = cocos2d::InputEvent::Type::KeyPressed;
        event.key = key;
        _gl.injectEvent(event);
        event.type = cocos2d::InputEvent::Type::KeyReleased;
        _gl.injectEvent(event);
    }

private:
    void textEvent(cocos2d::InputEvent::Type type, const std::string& utf8) {
        cocos2d::InputEvent event;
        event.type = type;
        event.text = utf8;
        _gl.injectEvent(event);
    }

    cocos2d::GLContextProvider& _gl;
};

}  // namespace cctest
