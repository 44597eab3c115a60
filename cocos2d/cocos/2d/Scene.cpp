/*
 * Serves as the root of a node tree and draws it once for each visible camera. render() makes one
 * camera at a time the visiting camera, loads its view projection, walks the tree to queue
 * commands and has the renderer execute them before the next camera starts. The constructor
 * supplies a default camera as a child and a listener that reinitialises it when the projection
 * changes.
 */
#include "2d/Scene.h"

#include <algorithm>
#include <new>

#include "2d/Camera.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/StringUtils.h"
#include "renderer/Renderer.h"

NS_CC_BEGIN

namespace {

bool camera_cmp(const Camera* a, const Camera* b) {
    return a->getRenderOrder() < b->getRenderOrder();
}

}  // namespace

Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _cameraOrderDirty = true;

    _defaultCamera = Camera::create();
    addChild(_defaultCamera);

    _event = _director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
    CC_SAFE_RETAIN(_event);
    Camera::_visitingCamera = nullptr;
}

Scene::~Scene() {
    // The node holds the dispatcher it was made with; the director may be gone by now.
    if (_eventDispatcher && _event) _eventDispatcher->removeEventListener(_event);
    CC_SAFE_RELEASE(_event);
}

bool Scene::init() {
    setContentSize(_director->getWinSize());
    return true;
}

std::string Scene::getDescription() const {
    return StringUtils::format("<Scene | tag = %d>", _tag);
}

void Scene::removeAllChildren() {
    // The child list may hold the last reference to the camera, so one is kept across the removal;
    // addChild() then takes its own and this one is dropped.
    if (_defaultCamera) _defaultCamera->retain();
    Node::removeAllChildren();
    if (_defaultCamera) {
        addChild(_defaultCamera);
        _defaultCamera->release();
    }
}

const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(), camera_cmp);
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::onProjectionChanged(EventCustom* /*event*/) {
    if (_defaultCamera) _defaultCamera->initDefault();
}

void Scene::stepPhysicsAndNavigation(float /*deltaTime*/) {}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection) {
    // The default camera is a child of the scene, so its view matrix cancels the scene's own matrix
    // once; handing that matrix in as the parent transform is what makes a moved scene show moved.
    const Mat4 transform = getNodeToParentTransform();
    for (Camera* camera : getCameras()) {
        if (!camera->isVisible()) continue;
        Camera::_visitingCamera = camera;
        // The factor is eyeProjection times the inverse of the camera's own projection: multiplied
        // onto that projection, the inverse cancels it and leaves eyeProjection.
        if (eyeProjection)
            camera->setAdditionalProjection(*eyeProjection * camera->getProjectionMatrix().getInversed());
        camera->setAdditionalTransform(eyeTransform.getInversed());
        _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, camera->getViewProjectionMatrix());
        camera->apply();
        camera->clearBackground();
        visit(renderer, transform, 0);
        // The queue is executed inside the loop, while this camera's matrix and settings are in
        // force; otherwise the commands of two cameras would mix.
        renderer->render();
        camera->restore();
        _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    }
    Camera::_visitingCamera = nullptr;
}

NS_CC_END
