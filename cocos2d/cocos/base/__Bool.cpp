/*
 * Creates autoreleased boolean objects; clone makes a separate object with the same value, and
 * visiting dispatches to the DataVisitor.
 */
#include "base/__Bool.h"

#include <new>

#include "base/DataVisitor.h"

NS_CC_BEGIN

__Bool* __Bool::create(bool value) {
    auto* result = new (std::nothrow) __Bool(value);
    if (result) result->autorelease();
    return result;
}

void __Bool::acceptVisitor(DataVisitor& visitor) {
    visitor.visit(this);
}

__Bool* __Bool::clone() const {
    return create(_value);
}

NS_CC_END
