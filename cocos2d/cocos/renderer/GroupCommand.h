#pragma once

#include "renderer/RenderCommand.h"

NS_CC_BEGIN

// Stands in the enclosing queue for a nested render queue, which is drawn at this command's place.
class GroupCommand : public RenderCommand {
public:
    GroupCommand();
    ~GroupCommand() override;

    void init(float globalOrder);

    int getRenderQueueID() const { return _renderQueueID; }

protected:
    int _renderQueueID;
};

NS_CC_END
