/*
 * Keeps named members in the child list inherited from Value, so lookup is a linear scan and
 * members stay in the order they were added. Setting a member goes through linkValue, which either
 * swaps the node in place or appends it.
 */
#include "Helpers/lkjson/Object.h"

#include "Helpers/lkjson/JsonError.h"
#include "Helpers/lkjson/String.h"
#include "Helpers/lkjson/Visitor.h"

namespace lkjson {

bool Object::traverse(Visitor& visitor) const {
    // When enter returns false the children are skipped, but exit still runs and alone decides the
    // result.
    if (visitor.enter(*this)) traverseChildren(visitor);
    return visitor.exit(*this);
}

Value* Object::clone() const {
    auto* copy = new Object();
    copy->cloneChildrenFrom(*this);
    return copy;
}

Value* Object::findMember(const std::string& name) const {
    for (Value* child = getFirstChild(); child; child = child->getNext()) {
        if (child->getName() == name) return child;
    }
    return nullptr;
}

Value* Object::linkValue(const std::string& name, Value* value) {
    if (!value) return nullptr;
    // Any link means another list still points at the node; a member already in this object is
    // refused too.
    if (value->getParent() || value->getPrevious() || value->getNext()) {
        throw JsonError("value is already linked to JSON object");
    }
    if (Value* old = findMember(name)) {
        replaceChild(old, value);
    } else {
        appendChild(value, name);
    }
    return value;
}

Value* Object::linkValueSafe(const std::string& name, Value* value) {
    try {
        return linkValue(name, value);
    } catch (...) {
        delete value;
        throw;
    }
}

void Object::setString(const std::string& name, const std::string& text) {
    linkValueSafe(name, new String(text));
}

void Object::setString(const std::string& name, const char* text) {
    // A null pointer is stored as an empty text, since std::string cannot be built from null.
    setString(name, std::string(text ? text : ""));
}

}  // namespace lkjson
