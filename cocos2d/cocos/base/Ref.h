#pragma once

#include <atomic>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Root of every engine object: an intrusive reference count, born at 1 and owned by the creator.
// The count and the id counter are atomic because objects are also made and released on the
// HTTP client's network thread.
class Ref {
public:
    void retain();
    // Deletes the object through its virtual destructor when the count reaches 0.
    void release();
    // Hands one reference to the current autorelease pool; the count is unchanged.
    Ref* autorelease();
    unsigned int getReferenceCount() const;

    virtual ~Ref();

protected:
    Ref();
    CC_DISALLOW_COPY_AND_ASSIGN(Ref);

    std::atomic<unsigned int> _referenceCount;

public:
    // Unique per object, counting from 1 in order of construction.
    unsigned int _ID;
    // Script binding state; no script engine is ever installed, so these stay cleared.
    int _luaID = 0;
    void* _scriptObject = nullptr;
    bool _rooted = false;
    unsigned int _scriptReserved = 0;
    bool _scriptOwned = false;
};

// Objects that can copy themselves; clone() returns a new autoreleased copy.
class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

class Node;

// Member-function callbacks of Ref subclasses, as timers, call-function actions, menus and
// notification observers store them.
typedef void (Ref::*SEL_CallFunc)();
typedef void (Ref::*SEL_CallFuncN)(Node*);
typedef void (Ref::*SEL_CallFuncND)(Node*, void*);
typedef void (Ref::*SEL_CallFuncO)(Ref*);
typedef void (Ref::*SEL_MenuHandler)(Ref*);
typedef void (Ref::*SEL_SCHEDULE)(float);

#define CC_CALLFUNC_SELECTOR(_SELECTOR) static_cast<cocos2d::SEL_CallFunc>(&_SELECTOR)
#define CC_CALLFUNCN_SELECTOR(_SELECTOR) static_cast<cocos2d::SEL_CallFuncN>(&_SELECTOR)
#define CC_CALLFUNCND_SELECTOR(_SELECTOR) static_cast<cocos2d::SEL_CallFuncND>(&_SELECTOR)
#define CC_CALLFUNCO_SELECTOR(_SELECTOR) static_cast<cocos2d::SEL_CallFuncO>(&_SELECTOR)
#define CC_MENU_SELECTOR(_SELECTOR) static_cast<cocos2d::SEL_MenuHandler>(&_SELECTOR)
#define CC_SCHEDULE_SELECTOR(_SELECTOR) static_cast<cocos2d::SEL_SCHEDULE>(&_SELECTOR)

#define callfunc_selector(_SELECTOR) CC_CALLFUNC_SELECTOR(_SELECTOR)
#define callfuncN_selector(_SELECTOR) CC_CALLFUNCN_SELECTOR(_SELECTOR)
#define callfuncND_selector(_SELECTOR) CC_CALLFUNCND_SELECTOR(_SELECTOR)
#define callfuncO_selector(_SELECTOR) CC_CALLFUNCO_SELECTOR(_SELECTOR)
#define menu_selector(_SELECTOR) CC_MENU_SELECTOR(_SELECTOR)
#define schedule_selector(_SELECTOR) CC_SCHEDULE_SELECTOR(_SELECTOR)

NS_CC_END
