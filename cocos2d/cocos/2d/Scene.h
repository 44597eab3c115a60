#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"

NS_CC_BEGIN

class Camera;
class EventCustom;
class EventListenerCustom;
class Renderer;

// The root of a node tree that the director runs. It keeps the cameras found in its tree and draws
// the tree once per visible camera; it makes one default camera of its own.
class Scene : public Node {
public:
    static Scene* create();

    std::string getDescription() const override;
    bool init() override;
    // Keeps the default camera.
    void removeAllChildren() override;

    // One pass per visible camera, in render order.
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection);

    // The cameras of this tree, sorted by render order (stable).
    const std::vector<Camera*>& getCameras();
    Camera* getDefaultCamera() const { return _defaultCamera; }
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    // The director's projection changed: the default camera takes the new one.
    void onProjectionChanged(EventCustom* event);
    // The per-frame hook before the visit. No navigation-mesh or 3D-physics library is linked, so a
    // scene never holds a navigation mesh or a physics world: there is nothing to step here, and
    // render() has no debug drawing of either.
    void stepPhysicsAndNavigation(float deltaTime);

protected:
    Scene();
    ~Scene() override;

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _event = nullptr;

    friend class Camera;
};

NS_CC_END
