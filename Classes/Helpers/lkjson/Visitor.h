#pragma once

namespace lkjson {

class Value;
class String;
class Number;
class Boolean;
class Null;

// Walks a document: containers are entered and exited, scalars visited. Every call returns true
// to go on. The typed visits fall back to the generic one.
class Visitor {
public:
    virtual ~Visitor() = default;
    virtual bool enter(const Value&) { return true; }
    virtual bool visit(const Value&) { return true; }
    virtual bool visit(const String& value);
    virtual bool visit(const Number& value);
    virtual bool visit(const Boolean& value);
    virtual bool visit(const Null& value);
    virtual bool exit(const Value&) { return true; }
};

}  // namespace lkjson
