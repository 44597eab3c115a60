/*
 * Ties each delegate's life to its registration with the shared dispatcher, and passes attach and
 * detach requests on to it, since the dispatcher decides whether the keyboard changes hands.
 */
#include "base/IMEDelegate.h"

#include "base/IMEDispatcher.h"

NS_CC_BEGIN

IMEDelegate::IMEDelegate() {
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

IMEDelegate::~IMEDelegate() {
    IMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText() {
    // Static because the caller gets a reference, which must outlive this call.
    static const std::string empty;
    return empty;
}

NS_CC_END
