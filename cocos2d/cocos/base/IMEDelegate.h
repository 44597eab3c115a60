#pragma once

#include <string>

#include "base/EventKeyboard.h"
#include "math/Rect.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// What the platform view reports when the on-screen keyboard moves: where it was, where it goes (design
// units) and how long the animation takes.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

// An object that takes typed text. Each one is known to the IME dispatcher for its whole life; at most one
// at a time is attached to the keyboard. A delegate must say yes to both canAttachWithIME and
// canDetachWithIME before it can ever be attached or detached.
class IMEDelegate {
public:
    virtual ~IMEDelegate();

    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;

    IMEDelegate();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    // UTF-8, not terminated: the length counts bytes.
    virtual void insertText(const char* text, size_t len) {
        (void)text;
        (void)len;
    }
    virtual void deleteBackward() {}
    virtual void controlKey(EventKeyboard::KeyCode keyCode) { (void)keyCode; }
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) { (void)info; }
};

NS_CC_END
