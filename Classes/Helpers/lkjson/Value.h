#pragma once

#include <cstdint>
#include <string>

namespace lkjson {

class Visitor;
class Boolean;
class Number;
class String;
class Array;
class Object;

// A node of the document tree. A node owns its children: deleting it deletes the subtree.
class Value {
public:
    enum Type {
        TYPE_ROOT = 0,
        TYPE_OBJECT = 1,
        TYPE_ARRAY = 2,
        TYPE_STRING = 3,
        TYPE_NUMBER = 4,
        TYPE_BOOLEAN = 5,
        TYPE_NULL = 6
    };

    Value() = default;
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    virtual ~Value();

    virtual int getType() const = 0;

    // Down-conversions; each throws JsonNull unless the node has that class.
    virtual Boolean& toBoolean();
    virtual Number& toNumber();
    virtual String& toString();
    virtual Array& toArray();
    virtual Object& toObject();
    virtual const Boolean& toBoolean() const;
    virtual const Number& toNumber() const;
    virtual const String& toString() const;
    virtual const Array& toArray() const;
    virtual const Object& toObject() const;

    virtual bool traverse(Visitor& visitor) const = 0;
    // A deep copy, linked nowhere and without a name.
    virtual Value* clone() const = 0;

    Value* getParent() const { return m_parent; }
    Value* getFirstChild() const { return m_firstChild; }
    Value* getLastChild() const { return m_lastChild; }
    Value* getPrevious() const { return m_previous; }
    Value* getNext() const { return m_next; }
    int32_t getChildCount() const { return m_childCount; }
    const std::string& getName() const { return m_name; }

protected:
    void appendChild(Value* child, const std::string& name);
    // Puts child where old is, under old's name, and deletes old.
    void replaceChild(Value* old, Value* child);
    void deleteChildren();
    // Appends a clone of every child of source, names kept.
    void cloneChildrenFrom(const Value& source);
    // Traverses the children in order; false as soon as one returns false.
    bool traverseChildren(Visitor& visitor) const;

private:
    friend class JsonParser;

    Value* m_parent = nullptr;
    Value* m_firstChild = nullptr;
    Value* m_lastChild = nullptr;
    Value* m_previous = nullptr;
    Value* m_next = nullptr;
    int32_t m_childCount = 0;
    std::string m_name;
};

}  // namespace lkjson
