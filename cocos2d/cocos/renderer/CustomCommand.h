#pragma once

#include <functional>

#include "renderer/RenderCommand.h"

NS_CC_BEGIN

// A callback that makes its own GL calls when the renderer reaches it.
class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    using RenderCommand::init;
    void init(float globalOrder);

    void execute();

    std::function<void()> func;
};

NS_CC_END
