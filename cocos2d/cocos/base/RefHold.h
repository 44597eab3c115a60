#pragma once

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Holds one reference for the life of a scope. Code that calls out (a listener, a delegate) and then
// still has work to do on the object keeps it alive this way: the callee may drop every other
// reference to it, as a popup that closes itself from its own button does.
class RefHold {
public:
    explicit RefHold(Ref* ref) : _ref(ref) { _ref->retain(); }
    ~RefHold() { _ref->release(); }
    RefHold(const RefHold&) = delete;
    RefHold& operator=(const RefHold&) = delete;

private:
    Ref* _ref;
};

NS_CC_END
