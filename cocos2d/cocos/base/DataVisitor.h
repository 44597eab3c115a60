#pragma once

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class __Bool;
class __String;
class __Array;
class __Dictionary;

// Double dispatch over the legacy container objects: each object's acceptVisitor calls the
// operation for its own class.
class DataVisitor {
public:
    virtual ~DataVisitor() = default;
    virtual void visit(const __Bool* value) = 0;
    virtual void visit(const __String* value) = 0;
    virtual void visit(const __Array* value) = 0;
    virtual void visit(const __Dictionary* value) = 0;
};

NS_CC_END
