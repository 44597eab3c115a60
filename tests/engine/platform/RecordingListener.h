/*
 * Turns the calls of an input listener into plain text and builds the events that provoke them. A
 * test makes an event with one of the free functions, injects it into a context provider, polls
 * with the listener, and compares the collected lines. Lines are appended in the order of the
 * calls, so a missing, extra or swapped call makes the comparison fail.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/GLContextProvider.h"

// Writes every call it hears as one line, so a test compares whole sequences.
class RecordingListener : public cocos2d::GLInputListener {
public:
    std::vector<std::string> calls;

    void onTouchBegan(intptr_t id, float x, float y) override { touch("began", id, x, y); }
    void onTouchMoved(intptr_t id, float x, float y) override { touch("moved", id, x, y); }
    void onTouchEnded(intptr_t id, float x, float y) override { touch("ended", id, x, y); }
    void onTouchCancelled(intptr_t id, float x, float y) override { touch("cancelled", id, x, y); }
    void onTextInserted(const std::string& text) override { calls.push_back("insert " + text); }
    void onTextEditing(const std::string& text) override { calls.push_back("editing " + text); }
    void onDeleteBackward() override { calls.push_back("delete"); }
    // The key is written as its enum number, so expected lines have to be built with the same
    // cast.
    void onKey(cocos2d::GLKey key, bool pressed) override {
        calls.push_back(std::string(pressed ? "press " : "release ") + std::to_string(static_cast<int>(key)));
    }
    void onWindowClose() override { calls.push_back("close"); }
    void onWindowResized(int width, int height) override {
        calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void onWillResignActive() override { calls.push_back("resign-active"); }
    void onDidEnterBackground() override { calls.push_back("enter-background"); }
    void onWillEnterForeground() override { calls.push_back("enter-foreground"); }
    void onDidBecomeActive() override { calls.push_back("become-active"); }

private:
    void touch(const char* phase, intptr_t id, float x, float y) {
        std::ostringstream line;
        // A stream prints floats without trailing zeros, so 50 gives "50" and 10.5 gives "10.5",
        // where std::to_string would give "50.000000".
        line << phase << " " << id << " " << x << "," << y;
        calls.push_back(line.str());
    }
};

// Fills in only what a touch needs; the other fields keep the defaults of InputEvent, as in the
// builders below.
inline cocos2d::InputEvent touchEvent(cocos2d::InputEvent::Type type, intptr_t id, float x, float y) {
    cocos2d::InputEvent event;
    event.type = type;
    event.touchId = id;
    event.x = x;
    event.y = y;
    return event;
}

inline cocos2d::InputEvent textEvent(cocos2d::InputEvent::Type type, const std::string& text) {
    cocos2d::InputEvent event;
    event.type = type;
    event.text = text;
    return event;
}

inline cocos2d::InputEvent windowEvent(cocos2d::InputEvent::Type type) {
    cocos2d::InputEvent event;
    event.type = type;
    return event;
}

inline cocos2d::InputEvent keyEvent(cocos2d::InputEvent::Type type, cocos2d::GLKey key) {
    cocos2d::InputEvent event;
    event.type = type;
    event.key = key;
    return event;
}
