/*
 * Keeps a list of the living delegates and a pointer to the one that holds the keyboard. Delegates
 * enter and leave the list from their own constructor and destructor, so the pointers are not
 * owned here. Text and deletions follow the single pointer and are dropped when it is null, while
 * keyboard notices walk the whole list.
 */
#include "base/IMEDispatcher.h"

#include <algorithm>
#include <list>

NS_CC_BEGIN

class IMEDispatcher::Impl {
public:
    using DelegateList = std::list<IMEDelegate*>;

    DelegateList::iterator find(IMEDelegate* delegate) {
        return std::find(_delegateList.begin(), _delegateList.end(), delegate);
    }

    // Newest first.
    DelegateList _delegateList;
    IMEDelegate* _delegateWithIme = nullptr;
};

IMEDispatcher::IMEDispatcher() : _impl(new Impl()) {}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
IMEDispatcher::~IMEDispatcher() = default;

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    static IMEDispatcher instance;
    return &instance;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    // A second registration is ignored, so each delegate is listed once and a single erase removes
    // it fully.
    if (!delegate || _impl->find(delegate) != _impl->_delegateList.end()) return;
    _impl->_delegateList.push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    if (!delegate) return;
    auto position = _impl->find(delegate);
    if (position == _impl->_delegateList.end()) return;
    // A delegate going away is not told that it lost the keyboard.
    if (_impl->_delegateWithIme == delegate) _impl->_delegateWithIme = nullptr;
    _impl->_delegateList.erase(position);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    // Only registered delegates can be attached, which keeps the attached pointer within the list.
    if (!delegate || _impl->find(delegate) == _impl->_delegateList.end()) return false;

    IMEDelegate* current = _impl->_delegateWithIme;
    if (current) {
        // Attaching the holder again succeeds without asking it or calling it back.
        if (current == delegate) return true;
        // Attachment moves only when both sides agree.
        if (!current->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
        // Cleared before the callback, so the old holder already counts as detached while it is
        // being told.
        _impl->_delegateWithIme = nullptr;
        current->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }

    _impl->_delegateWithIme = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    // Only the current holder is asked; for anyone else this is false and nothing changes.
    if (!delegate || _impl->_delegateWithIme != delegate || !delegate->canDetachWithIME()) return false;
    _impl->_delegateWithIme = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t len) {
    if (!text || len == 0) return;
    if (_impl->_delegateWithIme) _impl->_delegateWithIme->insertText(text, len);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_impl->_delegateWithIme) _impl->_delegateWithIme->deleteBackward();
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    // A delegate created by a handler goes to the front of the list, behind the loop, and so
    // misses this notice.
    for (IMEDelegate* delegate : _impl->_delegateList) delegate->keyboardWillShow(info);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    for (IMEDelegate* delegate : _impl->_delegateList) delegate->keyboardDidShow(info);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    for (IMEDelegate* delegate : _impl->_delegateList) delegate->keyboardWillHide(info);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    for (IMEDelegate* delegate : _impl->_delegateList) delegate->keyboardDidHide(info);
}

NS_CC_END
