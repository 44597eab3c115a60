/*
 * Routes a text node to the visitor's overload for that class.
 */
#include "Helpers/lkjson/String.h"

#include "Helpers/lkjson/Visitor.h"

namespace lkjson {

bool String::traverse(Visitor& visitor) const {
    return visitor.visit(*this);
}

}  // namespace lkjson
