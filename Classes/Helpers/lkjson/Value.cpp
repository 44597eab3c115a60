/*
 * Implements the tree links shared by the node classes: children form a doubly linked list, with
 * first, last and count kept in the parent. The linking methods do not check their arguments, so a
 * caller must pass a node that is in no other list.
 */
#include "Helpers/lkjson/Value.h"

#include "Helpers/lkjson/JsonError.h"
#include "Helpers/lkjson/Visitor.h"

namespace lkjson {

Value::~Value() {
    deleteChildren();
}

// The base conversions all throw; a class overrides just the pair that matches it, so a wrong type
// surfaces as JsonNull.
Boolean& Value::toBoolean() {
    throw JsonNull("value is not a boolean");
}
Number& Value::toNumber() {
    throw JsonNull("value is not a number");
}
String& Value::toString() {
    throw JsonNull("value is not a string");
}
Array& Value::toArray() {
    throw JsonNull("value is not an array");
}
Object& Value::toObject() {
    throw JsonNull("value is not an object");
}
const Boolean& Value::toBoolean() const {
    throw JsonNull("value is not a boolean");
}
const Number& Value::toNumber() const {
    throw JsonNull("value is not a number");
}
const String& Value::toString() const {
    throw JsonNull("value is not a string");
}
const Array& Value::toArray() const {
    throw JsonNull("value is not an array");
}
const Object& Value::toObject() const {
    throw JsonNull("value is not an object");
}

void Value::appendChild(Value* child, const std::string& name) {
    child->m_parent = this;
    child->m_name = name;
    child->m_previous = m_lastChild;
    child->m_next = nullptr;
    if (m_lastChild) {
        m_lastChild->m_next = child;
    } else {
        m_firstChild = child;
    }
    m_lastChild = child;
    ++m_childCount;
}

void Value::replaceChild(Value* old, Value* child) {
    child->m_parent = this;
    // Copied before old is deleted below. The child count stays the same, as one node takes the
    // place of another.
    child->m_name = old->m_name;
    child->m_previous = old->m_previous;
    child->m_next = old->m_next;
    if (old->m_previous) {
        old->m_previous->m_next = child;
    } else {
        m_firstChild = child;
    }
    if (old->m_next) {
        old->m_next->m_previous = child;
    } else {
        m_lastChild = child;
    }
    old->m_parent = old->m_previous = old->m_next = nullptr;
    delete old;
}

void Value::deleteChildren() {
    Value* child = m_firstChild;
    while (child) {
        // Read before the delete, because the link lives inside the node being freed. Each child's
        // destructor frees its own children, so recursion goes as deep as the nesting.
        Value* next = child->m_next;
        delete child;
        child = next;
    }
    m_firstChild = m_lastChild = nullptr;
    m_childCount = 0;
}

void Value::cloneChildrenFrom(const Value& source) {
    for (const Value* child = source.m_firstChild; child; child = child->m_next) {
        // The name is passed on here because clone returns a nameless node.
        appendChild(child->clone(), child->m_name);
    }
}

bool Value::traverseChildren(Visitor& visitor) const {
    for (const Value* child = m_firstChild; child; child = child->m_next) {
        if (!child->traverse(visitor)) return false;
    }
    return true;
}

}  // namespace lkjson
