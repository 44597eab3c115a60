#pragma once

#include <string>

#include "base/Ref.h"

NS_CC_BEGIN

class __Array;

// A process-wide, synchronous bus of named notifications. A post calls the matching observers
// on the caller's thread, in the order of registration, before it returns.
class __NotificationCenter : public Ref {
public:
    static __NotificationCenter* getInstance();
    static __NotificationCenter* sharedNotificationCenter() { return getInstance(); }

    ~__NotificationCenter() override;

    // Nothing when the same target, name and sender are already registered.
    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender);
    // Removes the earliest observer of the target and name, whatever its sender.
    void removeObserver(Ref* target, const std::string& name);

    void postNotification(const std::string& name);
    // Calls observers whose sender filter is sender, or null, or all of them when sender is null.
    // Observers added during the post are not called by it, nor are observers removed during it.
    void postNotification(const std::string& name, Ref* sender);

    bool observerExisted(Ref* target, const std::string& name, Ref* sender);

private:
    __NotificationCenter();

    __Array* _observers;
};

NS_CC_END
