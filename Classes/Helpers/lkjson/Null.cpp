/*
 * Routes a null node to the visitor's overload for that class.
 */
#include "Helpers/lkjson/Null.h"

#include "Helpers/lkjson/Visitor.h"

namespace lkjson {

bool Null::traverse(Visitor& visitor) const {
    return visitor.visit(*this);
}

}  // namespace lkjson
