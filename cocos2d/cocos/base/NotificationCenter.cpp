/*
 * Keeps registrations in one array, in order, and delivers a post by walking a copy of it and
 * calling each match. Adding refuses a registration that already exists, and removal disarms the
 * observer before dropping it, which a post under way relies on. Nothing here takes a lock.
 */
#include "base/NotificationCenter.h"

#include <new>

#include "base/NotificationObserver.h"
#include "base/__Array.h"

NS_CC_BEGIN

__NotificationCenter* __NotificationCenter::getInstance() {
    static __NotificationCenter* instance = new (std::nothrow) __NotificationCenter();
    return instance;
}

__NotificationCenter::__NotificationCenter() : _observers(__Array::createWithCapacity(3)) {
    // The array comes autoreleased; without this reference the next drain of the pool would free
    // it.
    _observers->retain();
}

__NotificationCenter::~__NotificationCenter() {
    _observers->release();
}

bool __NotificationCenter::observerExisted(Ref* target, const std::string& name, Ref* sender) {
    for (ssize_t i = 0; i < _observers->count(); ++i) {
        auto* observer = static_cast<NotificationObserver*>(_observers->getObjectAtIndex(i));
        // Senders are compared as plain pointers, so a null sender here matches only a
        // registration made with null.
        if (observer->getName() == name && observer->getTarget() == target &&
            observer->getSender() == sender) {
            return true;
        }
    }
    return false;
}

void __NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name,
                                       Ref* sender) {
    // The selector is not part of the key: a second selector for the same target, name and sender
    // is dropped.
    if (observerExisted(target, name, sender)) return;
    auto* observer = new (std::nothrow) NotificationObserver(target, selector, name, sender);
    if (!observer) return;
    // Gives the creator's reference to the pool, leaving the array as the lasting owner.
    observer->autorelease();
    _observers->addObject(observer);
}

void __NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (ssize_t i = 0; i < _observers->count(); ++i) {
        auto* observer = static_cast<NotificationObserver*>(_observers->getObjectAtIndex(i));
        if (observer->getName() == name && observer->getTarget() == target) {
            // Must come before removeObject, which may drop the last reference and delete the
            // observer.
            observer->forgetTarget();
            _observers->removeObject(observer);
            return;
        }
    }
}

void __NotificationCenter::postNotification(const std::string& name) {
    postNotification(name, nullptr);
}

void __NotificationCenter::postNotification(const std::string& name, Ref* sender) {
    // Handlers may add or remove observers; the walk goes over a snapshot, which also keeps
    // removed observers alive until the pool is drained. A removed observer has forgotten its
    // target, so it calls nothing: its target may have been destroyed by an earlier handler.
    __Array* snapshot = __Array::createWithCapacity(_observers->count());
    snapshot->addObjectsFromArray(_observers);
    for (ssize_t i = 0; i < snapshot->count(); ++i) {
        auto* observer = static_cast<NotificationObserver*>(snapshot->getObjectAtIndex(i));
        if (observer->getName() != name) continue;
        Ref* filter = observer->getSender();
        // With a filter A, a post from B is skipped, while a post from A or from null gets
        // through.
        if (filter == sender || sender == nullptr || filter == nullptr) observer->performSelector(sender);
    }
}

NS_CC_END
