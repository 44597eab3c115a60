/*
 * Fills in what a render queue sorts by: the global order and, for 3D commands, the depth seen
 * from the visiting camera.
 */
#include "renderer/RenderCommand.h"

#include "2d/Camera.h"

NS_CC_BEGIN

RenderCommand::RenderCommand() = default;

RenderCommand::~RenderCommand() = default;

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags) {
    _globalOrder = globalZOrder;
    if (flags & FLAGS_RENDER_AS_3D) {
        if (const Camera* camera = Camera::getVisitingCamera())
            _depth = camera->getDepthInView(modelViewTransform);
        _is3D = true;
        return;
    }
    _is3D = false;
    _depth = 0.0f;
}

NS_CC_END
