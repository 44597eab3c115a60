/*
 * Routes a number node to the visitor's overload for that class.
 */
#include "Helpers/lkjson/Number.h"

#include "Helpers/lkjson/Visitor.h"

namespace lkjson {

bool Number::traverse(Visitor& visitor) const {
    return visitor.visit(*this);
}

}  // namespace lkjson
