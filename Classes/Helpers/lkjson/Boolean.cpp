/*
 * Hands a boolean leaf to the visitor and returns its answer.
 */
#include "Helpers/lkjson/Boolean.h"

#include "Helpers/lkjson/Visitor.h"

namespace lkjson {

bool Boolean::traverse(Visitor& visitor) const {
    return visitor.visit(*this);
}

}  // namespace lkjson
