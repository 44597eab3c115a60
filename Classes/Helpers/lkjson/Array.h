#pragma once

#include "Helpers/lkjson/Value.h"

namespace lkjson {

// A container whose elements are its children, without names.
class Array : public Value {
public:
    int getType() const override { return TYPE_ARRAY; }
    Array& toArray() override { return *this; }
    const Array& toArray() const override { return *this; }
    bool traverse(Visitor& visitor) const override;
    Value* clone() const override;
};

}  // namespace lkjson
