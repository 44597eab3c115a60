/*
 * Declares a boolean wrapped as an object, so that it can sit in containers of Ref; its value is
 * fixed at construction.
 */
#pragma once

#include "base/Ref.h"

NS_CC_BEGIN

class DataVisitor;

// A reference-counted boolean object.
class __Bool : public Ref, public Clonable {
public:
    explicit __Bool(bool value) : _value(value) {}
    ~__Bool() override = default;

    static __Bool* create(bool value);

    bool getValue() const { return _value; }

    virtual void acceptVisitor(DataVisitor& visitor);
    __Bool* clone() const override;

private:
    bool _value;
};

NS_CC_END
