#pragma once

#include <cstddef>
#include <memory>

#include "base/IMEDelegate.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Connects the platform keyboard to the object that takes text: typed text and deletions go to the one
// attached delegate, keyboard show and hide notices to every delegate. Main thread only.
class IMEDispatcher {
public:
    // Made on first use, from any thread; lives until the process exits.
    static IMEDispatcher* sharedDispatcher();

    ~IMEDispatcher();

    // Text from the platform, UTF-8; length in bytes (the text need not be terminated).
    void dispatchInsertText(const char* text, size_t len);
    void dispatchDeleteBackward();

    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

protected:
    friend class IMEDelegate;

    IMEDispatcher();

    void addDelegate(IMEDelegate* delegate);
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

NS_CC_END
