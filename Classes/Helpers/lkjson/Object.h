#pragma once

#include <string>

#include "Helpers/lkjson/Value.h"

namespace lkjson {

// A container whose members are its children, each under a name.
class Object : public Value {
public:
    int getType() const override { return TYPE_OBJECT; }
    Object& toObject() override { return *this; }
    const Object& toObject() const override { return *this; }
    bool traverse(Visitor& visitor) const override;
    Value* clone() const override;

    // Takes ownership of value: it replaces the member of that name in place, or is appended.
    // Returns value; null changes nothing. A value linked elsewhere throws JsonError.
    Value* linkValue(const std::string& name, Value* value);
    // As linkValue, but deletes value when linking throws.
    Value* linkValueSafe(const std::string& name, Value* value);
    void setString(const std::string& name, const std::string& text);
    void setString(const std::string& name, const char* text);

private:
    Value* findMember(const std::string& name) const;
};

}  // namespace lkjson
