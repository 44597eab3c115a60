/*
 * A leaf node that holds one bool and converts to itself.
 */
#pragma once

#include "Helpers/lkjson/Value.h"

namespace lkjson {

class Boolean : public Value {
public:
    explicit Boolean(bool value = false) : m_value(value) {}

    int getType() const override { return TYPE_BOOLEAN; }
    Boolean& toBoolean() override { return *this; }
    const Boolean& toBoolean() const override { return *this; }
    bool traverse(Visitor& visitor) const override;
    // Copies only the value into a new node; the name is not passed on.
    Value* clone() const override { return new Boolean(m_value); }

    bool getValue() const { return m_value; }
    void setValue(bool value) { m_value = value; }

private:
    bool m_value;
};

}  // namespace lkjson
