/*
 * Creates autoreleased components, giving nullptr when allocation or init fails.
 */
#include "2d/Component.h"

#include <new>

NS_CC_BEGIN

Component* Component::create() {
    auto* component = new (std::nothrow) Component();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

NS_CC_END
