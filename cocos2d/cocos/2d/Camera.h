#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "2d/Node.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/Viewport.h"

NS_CC_BEGIN

class CameraBackgroundBrush;
class Scene;

// A view onto a scene: the projection, the view (the inverse of the camera's place in the world) and
// the flag that node camera masks are tested against. Every scene makes one default camera that looks
// at the whole window with the director's projection.
class Camera : public Node {
public:
    enum class CameraFlag : uint16_t { DEFAULT = 1 };

    static Camera* create();
    // The default camera of the running scene; nullptr without one.
    static Camera* getDefaultCamera();
    // The camera whose pass is running; nullptr outside a pass.
    static const Camera* getVisitingCamera() { return _visitingCamera; }
    // Set by the scene for each of its passes, and by the event dispatcher while it offers a touch to
    // the listeners seen through each camera.
    static void setVisitingCamera(Camera* camera) { _visitingCamera = camera; }
    static const experimental::Viewport& getDefaultViewport() { return _defaultViewport; }
    static void setDefaultViewport(const experimental::Viewport& viewport) { _defaultViewport = viewport; }
    // Hit test of a window point (GL coordinates) against a rectangle in a node's space; q receives
    // the point on the node's plane.
    static bool isScreenPointInRect(const Vec2& pt, const Camera* camera, const Mat4& worldToLocal,
                                    const Rect& rect, Vec3* p);

    // The projection of the director's current kind and window size.
    bool initDefault();

    const Mat4& getProjectionMatrix() const { return _projection; }
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    void setAdditionalProjection(const Mat4& mat);
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

    Vec2 projectGL(const Vec3& src) const;
    Vec3 unprojectGL(const Vec3& src) const;
    void unprojectGL(const Size& viewport, const Vec3* src, Vec3* dst) const;
    float getDepthInView(const Mat4& transform) const;

    void setDepth(int8_t depth);
    int8_t getDepth() const { return _depth; }
    int getRenderOrder() const;
    uint16_t getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(uint16_t flag) { _cameraFlag = flag; }
    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    void setBackgroundBrush(CameraBackgroundBrush* clearBrush);
    CameraBackgroundBrush* getBackgroundBrush() const { return _clearBrush; }
    void clearBackground();

    void apply();
    void restore();

    void setScene(Scene* scene);

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

protected:
    Camera();
    ~Camera() override;

    void applyViewport();

    static Camera* _visitingCamera;
    static experimental::Viewport _defaultViewport;

    Scene* _scene = nullptr;
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    float _fieldOfView = 0.0f;
    float _zoom[2] = {0.0f, 0.0f};
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    bool _viewProjectionUpdated = false;
    uint16_t _cameraFlag = 1;
    int8_t _depth = -1;
    CameraBackgroundBrush* _clearBrush = nullptr;
    GLint _oldViewport[4] = {0, 0, 0, 0};

    friend class Scene;
};

NS_CC_END
