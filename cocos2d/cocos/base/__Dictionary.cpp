/*
 * Keeps objects in a uthash table whose links live inside each DictElement, and converts value
 * maps into nested object containers. Both setObject overloads settle the key kind, look the key
 * up and pass the result to replaceOrAdd, which takes the dictionary's reference and inserts a new
 * element. Removal goes through removeObjectForElememt, which gives that reference back. The
 * conversion functions return objects holding one unreleased reference, which each container level
 * drops once it has stored the object.
 */
#include "base/__Dictionary.h"

#include <new>

#include "base/DataVisitor.h"
#include "base/DictElement.h"
#include "base/Macros.h"
#include "base/__Array.h"
#include "base/__String.h"
#include "platform/FileUtils.h"

NS_CC_BEGIN

namespace {

// Declared ahead because the two conversion functions call each other for nested containers.
__Array* arrayFromValueVector(const ValueVector& vector);

// A new object for one entry of a converted map or vector; the caller takes its reference.
Ref* objectFromValue(const Value& value) {
    switch (value.getType()) {
        case Value::Type::VECTOR:
            return arrayFromValueVector(value.asValueVector());
        case Value::Type::MAP:
            return __Dictionary::createWithValueMap(value.asValueMap());
        default:
            return new (std::nothrow) __String(value.asString());
    }
}

__Array* arrayFromValueVector(const ValueVector& vector) {
    auto* array = new (std::nothrow) __Array();
    array->init();
    for (const Value& value : vector) {
        Ref* object = objectFromValue(value);
        array->addObject(object);
        // The array retained the object when it was added, so the creation reference goes and the
        // array is left as sole owner.
        object->release();
    }
    return array;
}

}  // namespace

__Dictionary::~__Dictionary() {
    removeAllObjects();
}

__Dictionary* __Dictionary::create() {
    auto* result = new (std::nothrow) __Dictionary();
    if (result) result->autorelease();
    return result;
}

__Dictionary* __Dictionary::createWithValueMap(const ValueMap& map) {
    auto* dictionary = new (std::nothrow) __Dictionary();
    for (const auto& entry : map) {
        Ref* object = objectFromValue(entry.second);
        dictionary->setObject(object, entry.first);
        // setObject took its own reference; without this release each converted entry would
        // outlive the dictionary.
        object->release();
    }
    return dictionary;
}

__Dictionary* __Dictionary::createWithContentsOfFileThreadSafe(const char* path) {
    return createWithValueMap(FileUtils::getInstance()->getValueMapFromFile(path));
}

void __Dictionary::addElement(DictElement* element) {
    if (_dictType == DictType::STRING) {
        // The table stores a pointer to the key's characters, not a copy, so _strKey must stay
        // unchanged while the element is linked.
        HASH_ADD_KEYPTR(hh, _elements, element->_strKey.c_str(), element->_strKey.size(), element);
    } else {
        // Hashes the raw bytes of _intKey. findInt hashes an int64_t, so both must have the same
        // width for a lookup to match.
        HASH_ADD(hh, _elements, _intKey, sizeof(element->_intKey), element);
    }
}

DictElement* __Dictionary::findString(const std::string& key) const {
    DictElement* found = nullptr;
    HASH_FIND(hh, _elements, key.c_str(), key.size(), found);
    return found;
}

DictElement* __Dictionary::findInt(int64_t key) const {
    DictElement* found = nullptr;
    HASH_FIND(hh, _elements, &key, sizeof(key), found);
    return found;
}

template <class Key>
void __Dictionary::replaceOrAdd(DictElement* existing, Ref* object, const Key& key) {
    if (!existing) {
        object->retain();
        addElement(new DictElement(key, object));
        return;
    }
    // Storing the same object again changes nothing, so the entry keeps its place in the order.
    // Storing a different object deletes the element and appends a new one, which moves the key to
    // the end.
    if (existing->_object == object) return;
    // The old object may only be alive through this dictionary; keep it until the swap is done.
    Ref* old = existing->_object;
    old->retain();
    removeObjectForElememt(existing);
    object->retain();
    addElement(new DictElement(key, object));
    old->release();
}

void __Dictionary::setObject(Ref* object, const std::string& key) {
    // The first call fixes the key kind for good: removeAllObjects does not reset it, so an
    // emptied dictionary still refuses the other kind.
    if (_dictType == DictType::NONE) _dictType = DictType::STRING;
    CCASSERT(_dictType == DictType::STRING, "this dictionary holds integer keys");
    // Where the assertion is compiled out, a key of the wrong kind is ignored and the object is
    // not retained.
    if (_dictType != DictType::STRING) return;
    replaceOrAdd(findString(key), object, key);
}

void __Dictionary::setObject(Ref* object, long key) {
    if (_dictType == DictType::NONE) _dictType = DictType::INT;
    CCASSERT(_dictType == DictType::INT, "this dictionary holds string keys");
    if (_dictType != DictType::INT) return;
    replaceOrAdd(findInt(key), object, static_cast<int64_t>(key));
}

Ref* __Dictionary::objectForKey(const std::string& key) {
    // Asking with the wrong kind of key gives null, just like a missing key.
    if (_dictType != DictType::STRING || !_elements) return nullptr;
    DictElement* element = findString(key);
    return element ? element->_object : nullptr;
}

Ref* __Dictionary::objectForKey(long key) {
    if (_dictType != DictType::INT || !_elements) return nullptr;
    DictElement* element = findInt(key);
    return element ? element->_object : nullptr;
}

const __String* __Dictionary::valueForKey(const std::string& key) {
    // dynamic_cast turns null into null, so a missing key and an object of another type both end
    // in the empty string.
    if (auto* text = dynamic_cast<__String*>(objectForKey(key))) return text;
    return __String::create("");
}

const __String* __Dictionary::valueForKey(long key) {
    if (auto* text = dynamic_cast<__String*>(objectForKey(key))) return text;
    return __String::create("");
}

unsigned int __Dictionary::count() const {
    return HASH_COUNT(_elements);
}

void __Dictionary::removeObjectForElememt(DictElement* element) {
    if (!element) return;
    // Unlinks first, because the table's links are inside the element that is deleted below.
    HASH_DEL(_elements, element);
    element->_object->release();
    delete element;
}

void __Dictionary::removeAllObjects() {
    DictElement* element = nullptr;
    DictElement* next = nullptr;
    // HASH_ITER fetches next before the body runs, which is what allows the current element to be
    // deleted here.
    HASH_ITER(hh, _elements, element, next) {
        removeObjectForElememt(element);
    }
}

void __Dictionary::acceptVisitor(DataVisitor& visitor) {
    visitor.visit(this);
}

__Dictionary* __Dictionary::clone() const {
    __Dictionary* result = create();
    // hh.next follows insertion order, so the clone is filled in the same order. The clone takes
    // its key kind from the first object stored; if nothing is copied it stays open to either
    // kind.
    for (DictElement* element = _elements; element; element = static_cast<DictElement*>(element->hh.next)) {
        auto* clonable = dynamic_cast<Clonable*>(element->_object);
        if (!clonable) continue;
        auto* copy = dynamic_cast<Ref*>(clonable->clone());
        if (!copy) continue;
        if (_dictType == DictType::STRING) {
            result->setObject(copy, element->_strKey);
        } else {
            // Integer keys only enter through setObject as a long, so narrowing back loses
            // nothing.
            result->setObject(copy, static_cast<long>(element->_intKey));
        }
    }
    return result;
}

NS_CC_END
