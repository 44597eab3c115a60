#pragma once

#include <cstdint>

#include "math/Mat4.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// What a drawing node hands the renderer each frame: the kind of drawing and its place in the frame's
// order. The renderer keeps only a pointer, so a command must live until the frame has been rendered.
class RenderCommand {
public:
    enum class Type {
        UNKNOWN_COMMAND = 0,
        QUAD_COMMAND = 1,  // not used: quad commands are triangles commands
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7,
    };

    // The node flag that asks for 3D rendering.
    static constexpr uint32_t FLAGS_RENDER_AS_3D = 1 << 3;

    virtual ~RenderCommand();

    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags);

    float getGlobalOrder() const { return _globalOrder; }
    Type getType() const { return _type; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool isTransparent) { _isTransparent = isTransparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool value) { _skipBatching = value; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    float getDepth() const { return _depth; }

protected:
    RenderCommand();

    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
};

NS_CC_END
