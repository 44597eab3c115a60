/*
 * Declares the interface for setting and reading a node's string, without holding any itself.
 */
#pragma once

#include <string>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Nodes that show a string.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

NS_CC_END
