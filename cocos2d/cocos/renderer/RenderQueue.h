#pragma once

#include <GLES2/gl2.h>
#include <sys/types.h>

#include <vector>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class RenderCommand;

// The commands of one render queue, split by global order and 3D-ness, plus the GL flags saved while
// the queue is drawn.
class RenderQueue {
public:
    enum QUEUE_GROUP {
        GLOBALZ_NEG = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3,
        GLOBALZ_POS = 4,
        QUEUE_COUNT = 5,
    };

    void push_back(RenderCommand* command);
    ssize_t size() const;
    void sort();
    void clear();

    std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) { return _commands[group]; }
    ssize_t getSubQueueSize(QUEUE_GROUP group) const { return static_cast<ssize_t>(_commands[group].size()); }

    void saveRenderState();
    void restoreRenderState();

protected:
    std::vector<RenderCommand*> _commands[QUEUE_COUNT];

    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
};

NS_CC_END
