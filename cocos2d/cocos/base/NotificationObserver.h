#pragma once

#include <string>

#include "base/Ref.h"

NS_CC_BEGIN

// One registration with the notification centre. Neither the target nor the sender is retained:
// a target must remove its observers before it is destroyed.
class NotificationObserver : public Ref {
public:
    NotificationObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender);
    ~NotificationObserver() override = default;

    // Calls the selector with sender, or with the registered sender when sender is null.
    void performSelector(Ref* sender);

    Ref* getTarget() const { return _target; }
    SEL_CallFuncO getSelector() const { return _selector; }
    const std::string& getName() const { return _name; }
    Ref* getSender() const { return _sender; }
    // Called when the observer leaves the centre: a post already under way still holds it, and
    // must not call a target that may be gone by the time its turn comes.
    void forgetTarget() { _target = nullptr; }

private:
    Ref* _target;
    SEL_CallFuncO _selector;
    std::string _name;
    Ref* _sender;
};

NS_CC_END
