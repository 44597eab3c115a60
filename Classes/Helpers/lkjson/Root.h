#pragma once

#include <iosfwd>

#include "Helpers/lkjson/Value.h"

namespace lkjson {

// A document: its single child is the top value.
class Root : public Value {
public:
    Root() = default;
    // Parses text; a parse error throws JsonError and nothing of the tree remains.
    explicit Root(const char* text);

    int getType() const override { return TYPE_ROOT; }
    bool traverse(Visitor& visitor) const override;
    Value* clone() const override;

    // A null text changes nothing; otherwise replaces the content. Text after the first
    // complete value is ignored.
    void parse(const char* text);
    // Deletes the current content and makes value the content.
    void linkValue(Value* value);
    Value* getContent() const { return getFirstChild(); }
    void print(std::ostream& stream, bool pretty) const;
};

}  // namespace lkjson
