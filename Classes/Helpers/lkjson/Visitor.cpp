/*
 * Makes the typed visits fall back to the generic one. The cast is what selects that overload:
 * without it each method would call itself without end.
 */
#include "Helpers/lkjson/Visitor.h"

#include "Helpers/lkjson/Boolean.h"
#include "Helpers/lkjson/Null.h"
#include "Helpers/lkjson/Number.h"
#include "Helpers/lkjson/String.h"

namespace lkjson {

bool Visitor::visit(const String& value) {
    return visit(static_cast<const Value&>(value));
}
bool Visitor::visit(const Number& value) {
    return visit(static_cast<const Value&>(value));
}
bool Visitor::visit(const Boolean& value) {
    return visit(static_cast<const Value&>(value));
}
bool Visitor::visit(const Null& value) {
    return visit(static_cast<const Value&>(value));
}

}  // namespace lkjson
