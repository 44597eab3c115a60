/*
 * Holds a text as a leaf of the tree, converting to itself where the base class would throw.
 */
#pragma once

#include <string>

#include "Helpers/lkjson/Value.h"

namespace lkjson {

// A text node; the text is UTF-8 bytes.
class String : public Value {
public:
    String() = default;
    explicit String(std::string text) : m_value(std::move(text)) {}

    int getType() const override { return TYPE_STRING; }
    String& toString() override { return *this; }
    const String& toString() const override { return *this; }
    bool traverse(Visitor& visitor) const override;
    Value* clone() const override { return new String(m_value); }

    // The reference is into the node: it ends with the node, and setValue changes what it shows.
    const std::string& getValue() const { return m_value; }
    void setValue(std::string text) { m_value = std::move(text); }

private:
    std::string m_value;
};

}  // namespace lkjson
