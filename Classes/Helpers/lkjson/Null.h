/*
 * The JSON null: it carries no data, so a clone is just a new node.
 */
#pragma once

#include "Helpers/lkjson/Value.h"

namespace lkjson {

class Null : public Value {
public:
    int getType() const override { return TYPE_NULL; }
    bool traverse(Visitor& visitor) const override;
    Value* clone() const override { return new Null(); }
};

}  // namespace lkjson
