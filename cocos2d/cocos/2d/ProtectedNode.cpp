/*
 * Gives a node a second, separate list of children for the parts a control is built from, so that
 * code working on the ordinary children does not touch them. Because Node knows only its own list,
 * lifecycle events, colour, opacity, camera mask and drawing are each passed on to the protected
 * list here. Adding or reordering only marks the list as unsorted; visit sorts it before drawing
 * and interleaves both lists around the node itself.
 */
#include "2d/ProtectedNode.h"

#include <algorithm>
#include <new>

#include "base/Director.h"
#include "base/Macros.h"

NS_CC_BEGIN

ProtectedNode* ProtectedNode::create() {
    auto* node = new (std::nothrow) ProtectedNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ProtectedNode::~ProtectedNode() {
    // Clears the children's parent pointers, so a child still retained elsewhere does not point at
    // a destroyed node.
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::addProtectedChild(Node* child) {
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
    CCASSERT(child != nullptr, "a child must not be null");
    CCASSERT(child->getParent() == nullptr, "a child can be added only once");
    if (_protectedChildren.empty()) _protectedChildren.reserve(4);
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setParent(this);
    // Breaks ties between equal z orders: the later arrival is drawn later, hence on top.
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    // A node that is already running has had its own onEnter, so the newcomer must catch up here,
    // including the end of the transition if that has passed.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
    // Only the newcomer needs this node's colour and opacity; the others have them already.
    if (_cascadeColorEnabled) child->updateDisplayedColor(_displayedColor);
    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
}

Node* ProtectedNode::getProtectedChildByTag(int tag) {
    for (Node* child : _protectedChildren) {
        if (child && child->getTag() == tag) return child;
    }
    return nullptr;
}

// Does nothing for a node that is not in the list. A running child is told to exit before its
// cleanup, and it leaves the list last because erasing drops the list's reference, which may
// destroy it.
void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    if (_protectedChildren.empty()) return;
    ssize_t index = _protectedChildren.getIndex(child);
    if (index < 0) return;
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    _protectedChildren.erase(index);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    Node* child = getProtectedChildByTag(tag);
    if (child) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren() {
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    for (Node* child : _protectedChildren) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
    // The references are dropped together after the loop, so the list does not change while it is
    // being walked.
    _protectedChildren.clear();
}

// The fresh arrival number puts the child behind its equals: of two children at z 1, reordering
// the first to 1 again draws it after the second.
void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    _reorderProtectedChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren() {
    if (!_reorderProtectedChildDirty) return;
    // std::sort does not preserve the order of equal elements, so the comparison relies on the
    // arrival number for equal z orders.
    std::sort(_protectedChildren.begin(), _protectedChildren.end(), nodeComparisonLess);
    _reorderProtectedChildDirty = false;
}

// Draws negative ordinary children, negative protected ones, the node itself, then the remaining
// protected and finally the remaining ordinary children. With ordinary z -1 and 2 and protected z
// -1 and 0, the order is ordinary -1, protected -1, node, protected 0, ordinary 2.
void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;

    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();

    ssize_t i = 0;
    ssize_t j = 0;
    // Stopping at the first z of 0 or more works only on sorted lists. Both indices live on after
    // their loops, so the later loops resume where these stopped.
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (!child || child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    for (; j < _protectedChildren.size(); ++j) {
        Node* child = _protectedChildren.at(j);
        if (!child || child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }

    // The camera test covers only this node's own drawing; its children are visited regardless.
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);

    for (; j < _protectedChildren.size(); ++j)
        _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);

    // Matches the push above; an early return between them would unbalance the stack.
    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// In this and the next four overrides Node handles itself and the ordinary children first, then
// the protected ones follow.
void ProtectedNode::onEnter() {
    Node::onEnter();
    for (Node* child : _protectedChildren) child->onEnter();
}

void ProtectedNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    for (Node* child : _protectedChildren) child->onEnterTransitionDidFinish();
}

void ProtectedNode::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    for (Node* child : _protectedChildren) child->onExitTransitionDidStart();
}

void ProtectedNode::onExit() {
    Node::onExit();
    for (Node* child : _protectedChildren) child->onExit();
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    for (Node* child : _protectedChildren) child->cleanup();
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Computed from the real opacity each time, so repeated updates do not compound. The result is
    // truncated: 128 under a parent of 128 gives 64.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
    // A control's own parts always follow it.
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
    for (Node* child : _protectedChildren) child->updateDisplayedColor(_displayedColor);
}

// White is the neutral factor: each child's displayed colour becomes its own real colour again.
void ProtectedNode::disableCascadeColor() {
    for (Node* child : _children) child->updateDisplayedColor(Color3B(255, 255, 255));
    for (Node* child : _protectedChildren) child->updateDisplayedColor(Color3B(255, 255, 255));
}

void ProtectedNode::disableCascadeOpacity() {
    // Drops the parent's share from this node's own opacity; 255 then does the same for the
    // children.
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) child->updateDisplayedOpacity(255);
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(255);
}

void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    // Without applyChildren the protected children keep their masks; with it, the mask goes down
    // through their whole subtrees.
    if (!applyChildren) return;
    for (Node* child : _protectedChildren) child->setCameraMask(mask, true);
}

NS_CC_END
