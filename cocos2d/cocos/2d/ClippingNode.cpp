/*
 * Queues the stencil node, the children and three callbacks as one render group. Visiting only
 * records commands; the stencil state manager does its work when the renderer reaches the
 * callbacks, so their order in the queue is what makes the clipping work. The stencil has no place
 * among the children, and for that reason enter, exit, transition and camera mask calls are passed
 * on to it by hand. It is retained from setStencil until it is replaced or the node is destroyed.
 */
#include "2d/ClippingNode.h"

#include <new>

#include "2d/StencilStateManager.h"
#include "base/Director.h"
#include "renderer/Renderer.h"

NS_CC_BEGIN

ClippingNode* ClippingNode::create() {
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    CC_SAFE_DELETE(node);
    return nullptr;
}

ClippingNode::ClippingNode() : _stencilStateManager(new StencilStateManager()) {}

ClippingNode::~ClippingNode() {
    if (_stencil) {
        // The action manager retains the targets of running actions, so these are stopped before
        // the reference is given up.
        _stencil->stopAllActions();
        _stencil->release();
    }
    delete _stencilStateManager;
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    setStencil(stencil);
    return true;
}

bool ClippingNode::hasContent() const { return !_children.empty(); }

float ClippingNode::getAlphaThreshold() const { return _stencilStateManager->getAlphaThreshold(); }

bool ClippingNode::isInverted() const { return _stencilStateManager->isInverted(); }

void ClippingNode::setInverted(bool inverted) { _stencilStateManager->setInverted(inverted); }

void ClippingNode::setStencil(Node* stencil) {
    if (_stencil == stencil) return;
    if (_stencil) {
        // A stencil that is not running gets no exit calls, which keeps its enter and exit calls
        // paired.
        if (_stencil->isRunning()) {
            _stencil->onExitTransitionDidStart();
            _stencil->onExit();
        }
        _stencil->release();
    }
    _stencil = stencil;
    if (!_stencil) return;
    _stencil->retain();
    // A stencil set while the node is already running has missed the enter calls, so it gets them
    // here, the second only once the node's own transition has finished.
    if (_running) {
        _stencil->onEnter();
        if (_isTransitionFinished) _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (_stencil) _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    // The stencil leaves before the node, in reverse of the order in onEnter.
    if (_stencil) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    // Keeps the stencil visible to the same cameras as the node it clips for.
    if (_stencil) _stencil->setCameraMask(mask, applyChildren);
}

// Without a stencil node nothing sets this layer's bit, so the content shows nowhere (and,
// inverted, everywhere): the same rule as a stencil that draws nothing.
void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !hasContent()) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    _groupCommand.init(_globalZOrder);
    // The group command goes into the current queue before pushGroup. What is added from then
    // until popGroup lands in the group's own queue.
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    StencilStateManager* manager = _stencilStateManager;
    _beforeVisitCmd.init(_globalZOrder);
    // The callback runs after visit has returned, so the node, which owns both the manager and the
    // commands, has to live until the renderer has finished.
    _beforeVisitCmd.func = [manager]() { manager->onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmd);

    // Drawn between the first two callbacks, so that these commands shape the mask instead of the
    // picture.
    if (_stencil) _stencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [manager]() { manager->onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    // Queued after the stencil callback and before the closing one, the only stretch where the
    // mask limits drawing.
    visitContent(renderer, flags);

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [manager]() { manager->onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void ClippingNode::visitContent(Renderer* renderer, uint32_t flags) {
    // The split below relies on children sorted by local z. With -1, 0 and 2, the first loop
    // visits -1, the node draws itself, and the second loop carries on with 0 and 2.
    sortAllChildren();
    ssize_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);
}

NS_CC_END
