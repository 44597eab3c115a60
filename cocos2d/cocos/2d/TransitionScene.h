#pragma once

#include <string>

#include "2d/Scene.h"

NS_CC_BEGIN

class ActionInterval;

// A temporary scene that the director runs between two scenes: it keeps the outgoing scene (the one
// running when it is made) and the incoming one, draws both while actions move them, and at the end
// hands the director the incoming scene. No event is dispatched while it runs.
class TransitionScene : public Scene {
public:
    // The out scene's actions call this at the end of the movement.
    void finish();
    // Runs at the scheduler tick after finish(): the director takes the incoming scene.
    void setNewScene(float dt);

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    // The tag of the actions that move the two scenes: they are stopped when the transition is left
    // before it hands over.
    static constexpr int kMovementTag = 0x7E5C;

    TransitionScene() = default;
    ~TransitionScene() override;

    bool initWithDuration(float t, Scene* scene);
    // Which of the two scenes is painted on top.
    virtual void sceneOrder();
    static void resetPlacement(Scene* scene);

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.0f;
    bool _isInSceneOnTop = false;
    bool _isSendCleanupToScene = false;
    // Set when the director is given the in scene; until then the transition may be left midway.
    bool _handedOver = false;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(TransitionScene);
};

// A transition whose movement can be eased.
class TransitionEaseScene {
public:
    virtual ~TransitionEaseScene() = default;
    virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

NS_CC_END
