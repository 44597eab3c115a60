#pragma once

#include "base/Ref.h"
#include "base/Types.h"

NS_CC_BEGIN

class Camera;
class GLProgramState;
class CameraBackgroundDepthBrush;

// What a camera draws before its pass. The base brush draws nothing.
class CameraBackgroundBrush : public Ref {
public:
    enum class BrushType { NONE = 0, DEPTH = 1 };

    static CameraBackgroundDepthBrush* createDepthBrush(float depth = 0.0f);

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    virtual void drawBackground(Camera* /*camera*/) {}
    virtual bool isValid() { return true; }
    virtual bool init() { return true; }

protected:
    CameraBackgroundBrush() = default;
    ~CameraBackgroundBrush() override;

    GLProgramState* _glProgramState = nullptr;
};

// Writes one depth value over the whole viewport with a clip-space quad; colour and stencil stay
// untouched.
class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
public:
    static CameraBackgroundDepthBrush* create(float depth);

    BrushType getBrushType() const override { return BrushType::DEPTH; }
    void drawBackground(Camera* camera) override;
    bool init() override;

    float getDepth() const { return _depth; }

protected:
    CameraBackgroundDepthBrush() = default;

    float _depth = 0.0f;
    bool _clearColor = false;
    V3F_C4B_T2F_Quad _quad;
};

NS_CC_END
