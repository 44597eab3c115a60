#pragma once

#include "Helpers/lkjson/Value.h"

namespace lkjson {

// A number node; every JSON number is a 64-bit float.
class Number : public Value {
public:
    explicit Number(double value = 0) : m_value(value) {}

    int getType() const override { return TYPE_NUMBER; }
    Number& toNumber() override { return *this; }
    const Number& toNumber() const override { return *this; }
    bool traverse(Visitor& visitor) const override;
    Value* clone() const override { return new Number(m_value); }

    double getValue() const { return m_value; }
    void setValue(double value) { m_value = value; }

private:
    double m_value;
};

}  // namespace lkjson
