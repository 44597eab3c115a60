#pragma once

#include "base/Types.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// A node that blends what it draws with what lies under it.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

NS_CC_END
