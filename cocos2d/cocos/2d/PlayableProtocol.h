#pragma once

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Something that can be started and stopped, such as an effect.
class PlayableProtocol {
public:
    virtual ~PlayableProtocol() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
};

NS_CC_END
