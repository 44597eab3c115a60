#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Value.h"

NS_CC_BEGIN

class DataVisitor;
class DictElement;
class __String;

// A reference-counted hash table of objects keyed either by string or by integer (the kind is
// fixed by the first setObject); it retains its objects and keeps the insertion order.
class __Dictionary : public Ref, public Clonable {
public:
    __Dictionary() = default;
    ~__Dictionary() override;

    static __Dictionary* create();
    // The conversion behind reading a property list: containers become __Dictionary and __Array, every
    // other value a __String of its text. Not autoreleased.
    static __Dictionary* createWithValueMap(const ValueMap& map);
    // Reads a property list through the file utilities and converts it. Not autoreleased, so a
    // loader thread can make it and hand it over: the caller owns one reference.
    static __Dictionary* createWithContentsOfFileThreadSafe(const char* path);

    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, long key);

    // Null when the key is missing (or nothing has been set yet).
    Ref* objectForKey(const std::string& key);
    Ref* objectForKey(long key);
    // The stored object when it is a __String; otherwise a new, autoreleased, empty one.
    const __String* valueForKey(const std::string& key);
    const __String* valueForKey(long key);

    unsigned int count() const;

    void removeObjectForElememt(DictElement* element);
    void removeAllObjects();

    virtual void acceptVisitor(DataVisitor& visitor);
    // Clones the Clonable objects under the same keys, in insertion order.
    __Dictionary* clone() const override;

    enum class DictType { NONE = 0, STRING, INT };

private:
    void addElement(DictElement* element);
    DictElement* findString(const std::string& key) const;
    DictElement* findInt(int64_t key) const;
    template <class Key>
    void replaceOrAdd(DictElement* existing, Ref* object, const Key& key);

    DictElement* _elements = nullptr;
    DictType _dictType = DictType::NONE;
};

NS_CC_END
