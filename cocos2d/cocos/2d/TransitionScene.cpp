#include "2d/TransitionScene.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Macros.h"

NS_CC_BEGIN

TransitionScene::~TransitionScene() {
    CC_SAFE_RELEASE(_inScene);
    CC_SAFE_RELEASE(_outScene);
}

bool TransitionScene::initWithDuration(float t, Scene* scene) {
    CCASSERT(scene != nullptr, "a transition needs the scene it leads to");
    if (!scene || !Scene::init()) return false;
    _duration = t;
    _inScene = scene;
    _inScene->retain();
    _outScene = _director->getRunningScene();
    // Nothing runs yet: the transition starts from an empty scene.
    if (!_outScene) _outScene = Scene::create();
    _outScene->retain();
    sceneOrder();
    return true;
}

void TransitionScene::sceneOrder() {
    _isInSceneOnTop = true;
}

void TransitionScene::resetPlacement(Scene* scene) {
    scene->setPosition(0, 0);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->setAdditionalTransform(nullptr);
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    if (_isInSceneOnTop) {
        _outScene->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outScene->visit(renderer, transform, flags);
    }
}

void TransitionScene::finish() {
    for (Scene* scene : {_inScene, _outScene}) resetPlacement(scene);
    _inScene->setVisible(true);
    _outScene->setVisible(false);
    schedule(CC_SCHEDULE_SELECTOR(TransitionScene::setNewScene), 0);
}

void TransitionScene::setNewScene(float dt) {
    CC_UNUSED_PARAM(dt);
    unschedule(CC_SCHEDULE_SELECTOR(TransitionScene::setNewScene));
    _handedOver = true;
    _director->replaceScene(_inScene);
    // No longer drawn; visible again for whoever shows it next.
    _outScene->setVisible(true);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // Whether the scene that ran before goes for good follows from how this transition was installed
    // (replaced, not pushed); the director's flag says so only until the next scene change.
    _isSendCleanupToScene = _director->isSendCleanupToScene();
    // No touch reaches either scene while they move.
    _eventDispatcher->setEnabled(false);
    // The empty scene made when nothing ran has never entered; its movement (which ends the transition)
    // would start paused and never run.
    if (!_outScene->isRunning()) _outScene->onEnter();
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    _eventDispatcher->setEnabled(true);
    _outScene->onExit();
    if (_handedOver) {
        // The director does not enter the in scene: this transition already did.
        _inScene->onEnterTransitionDidFinish();
        return;
    }
    // Left midway (a scene popped or replaced while this one moved): the director enters whichever
    // scene comes next, which may be the outgoing one; neither may keep moving or stay displaced.
    for (Scene* scene : {_inScene, _outScene}) {
        scene->stopActionByTag(kMovementTag);
        resetPlacement(scene);
        scene->setVisible(true);
    }
    _inScene->onExit();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // An in scene never handed over is not shown by anyone.
    if (!_handedOver) _inScene->cleanup();
    if (_isSendCleanupToScene) _outScene->cleanup();
}

NS_CC_END
