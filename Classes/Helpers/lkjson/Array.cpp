/*
 * Walks an array as enter, children, exit, where a refused enter skips the children but not the
 * exit.
 */
#include "Helpers/lkjson/Array.h"

#include "Helpers/lkjson/Visitor.h"

namespace lkjson {

bool Array::traverse(Visitor& visitor) const {
    if (visitor.enter(*this)) traverseChildren(visitor);
    return visitor.exit(*this);
}

Value* Array::clone() const {
    auto* copy = new Array();
    copy->cloneChildrenFrom(*this);
    return copy;
}

}  // namespace lkjson
