#pragma once

#include "base/Types.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Nodes whose drawing blends with a settable blend function.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;

    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

NS_CC_END
