/*
 * Implements the scene-graph node: a tree of children with transforms, colour, opacity, timers,
 * actions and event listeners. Setters record a value and mark the transform dirty; matrices are
 * rebuilt lazily, on the next visit or query. A visit walks down the tree with the parent's matrix
 * and dirty flags, drawing children around their parent by local Z. Entering and leaving a running
 * scene walks the same tree and resumes or pauses each node's services. The list retains the
 * children, while _parent is a plain pointer that has to be cleared on removal.
 */
#include "2d/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <regex>

#include "2d/ActionManager.h"
#include "2d/Camera.h"
#include "2d/Component.h"
#include "2d/ComponentContainer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Macros.h"
#include "base/Touch.h"
#include "renderer/GLProgramState.h"

NS_CC_BEGIN

int Node::s_globalOrderOfArrival = 1;

namespace {

// The setters take degrees, while the trigonometric functions work in radians.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// --- Seams to services that live elsewhere in the engine ---
// The event dispatcher keeps touch and keyboard listeners per node. A director without a dispatcher
// hands out none, and then the node has no listeners to look after.
void retainDispatcher(EventDispatcher* dispatcher) {
    CC_SAFE_RETAIN(dispatcher);
}
void releaseDispatcher(EventDispatcher* dispatcher) {
    CC_SAFE_RELEASE(dispatcher);
}
void pauseListeners(EventDispatcher* dispatcher, Node* node) {
    // The false argument limits the call to this one node; onEnter and onExit reach the children
    // by themselves.
    if (dispatcher) dispatcher->pauseEventListenersForTarget(node, false);
}
void resumeListeners(EventDispatcher* dispatcher, Node* node) {
    if (dispatcher) dispatcher->resumeEventListenersForTarget(node, false);
}
void removeListeners(EventDispatcher* dispatcher, Node* node) {
    if (dispatcher) dispatcher->removeEventListenersForTarget(node, false);
}
// Touch priorities follow paint order, so the dispatcher hears of every order change.
void markListenersDirty(EventDispatcher* dispatcher, Node* node) {
    if (dispatcher) dispatcher->setDirtyForNode(node);
}

// Shader state of drawable nodes, shared through the program-state cache.
void retainProgramState(GLProgramState* state) {
    CC_SAFE_RETAIN(state);
}
void releaseProgramState(GLProgramState* state) {
    CC_SAFE_RELEASE(state);
}
void bindProgramState(GLProgramState* state, Node* node) {
    state->setNodeBinding(node);
}
GLProgram* programOf(GLProgramState* state) {
    return state->getGLProgram();
}
GLProgramState* programStateFor(GLProgram* program) {
    return GLProgramState::getOrCreateWithGLProgram(program);
}

// The flag of the camera whose pass is running; 0 while no camera is visiting.
unsigned short visitingCameraFlag() {
    const Camera* camera = Camera::getVisitingCamera();
    return camera ? camera->getCameraFlag() : 0;
}

// The root of a tree when it is a scene.
Scene* asScene(Node* root) {
    return dynamic_cast<Scene*>(root);
}

}  // namespace

// Orders siblings by local Z, then by arrival. A child with Z -1 and arrival 9 comes before one
// with Z 0 and arrival 2, which comes before one with Z 0 and arrival 5.
bool nodeComparisonLess(Node* n1, Node* n2) {
    return n1->getLocalZOrder() < n2->getLocalZOrder() || (n1->getLocalZOrder() == n2->getLocalZOrder() &&
                                                           n1->getOrderOfArrival() < n2->getOrderOfArrival());
}

Node* Node::create() {
    auto* node = new (std::nothrow) Node();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Node::Node() {
    _director = Director::getInstance();
    _scheduler = _director->getScheduler();
    // The services are retained because the destructor still calls them to drop this node's
    // timers, actions and listeners.
    _scheduler->retain();
    _actionManager = _director->getActionManager();
    _actionManager->retain();
    _eventDispatcher = _director->getEventDispatcher();
    retainDispatcher(_eventDispatcher);
}

Node::~Node() {
    CC_SAFE_RELEASE_NULL(_userObject);
    releaseProgramState(_glProgramState);
    _glProgramState = nullptr;

    // Children that others still hold must not point back at a dead parent.
    for (Node* child : _children) child->_parent = nullptr;

    // Components go while the scheduler, action manager and dispatcher of their owner are still
    // available.
    removeAllComponents();
    CC_SAFE_DELETE(_componentContainer);

    // Both calls go through the managers released just below, so they have to come first. They
    // also keep the managers from holding entries for a destroyed target.
    stopAllActions();
    unscheduleAllCallbacks();
    CC_SAFE_RELEASE_NULL(_actionManager);
    CC_SAFE_RELEASE_NULL(_scheduler);

    // The listeners are removed before the reference to the dispatcher is given up.
    removeListeners(_eventDispatcher, this);
    releaseDispatcher(_eventDispatcher);
    _eventDispatcher = nullptr;

    delete[] _additionalTransform;
}

bool Node::init() {
    return true;
}

std::string Node::getDescription() const {
    char buffer[48];
    snprintf(buffer, sizeof(buffer), "<Node | Tag = %d", _tag);
    return buffer;
}

// --- Order ---

void Node::setLocalZOrder(int z) {
    // An unchanged Z returns early and keeps the arrival number, so the node does not jump in
    // front of siblings with the same Z.
    if (_localZOrder == z) return;
    _setLocalZOrder(z);
    // The parent marks its list for sorting and gives this node a new arrival number, which places
    // it after siblings that already have this Z.
    if (_parent) _parent->reorderChild(this, z);
    markListenersDirty(_eventDispatcher, this);
}

void Node::_setLocalZOrder(int z) {
    _localZOrder = z;
}

// Global Z plays no part in the sorting of siblings, so the parent's list is left alone and just
// the dispatcher is told.
void Node::setGlobalZOrder(float globalZOrder) {
    if (_globalZOrder == globalZOrder) return;
    _globalZOrder = globalZOrder;
    markListenersDirty(_eventDispatcher, this);
}

// --- Scale, position, skew, anchor, size ---

void Node::setScaleX(float scaleX) {
    if (_scaleX == scaleX) return;
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    if (_scaleY == scaleY) return;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleZ(float scaleZ) {
    if (_scaleZ == scaleZ) return;
    _scaleZ = scaleZ;
    markTransformDirty();
}

void Node::setScale(float scale) {
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) return;
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setPosition(const Vec2& position) {
    setPosition(position.x, position.y);
}

void Node::setPosition(float x, float y) {
    if (_position.x == x && _position.y == y) return;
    _position.x = x;
    _position.y = y;
    markTransformDirty();
    // A changed explicit position ends the normalized mode; otherwise the next resize of the
    // parent would overwrite it.
    _usingNormalizedPosition = false;
}

void Node::getPosition(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) {
    setPosition(x, _position.y);
}

void Node::setPositionY(float y) {
    setPosition(_position.x, y);
}

void Node::setPositionZ(float positionZ) {
    if (positionZ == _positionZ) return;
    markTransformDirty();
    _positionZ = positionZ;
}

void Node::setPosition3D(const Vec3& position) {
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setNormalizedPosition(const Vec2& position) {
    if (_normalizedPosition.equals(position)) return;
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    // The position in points is worked out in processParentFlags, where the parent's size is at
    // hand. Until that visit _position keeps its old value.
    _normalizedPositionDirty = true;
    markTransformDirty();
}

void Node::setSkewX(float skewX) {
    if (_skewX == skewX) return;
    _skewX = skewX;
    markTransformDirty();
}

void Node::setSkewY(float skewY) {
    if (_skewY == skewY) return;
    _skewY = skewY;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& point) {
    if (point.equals(_anchorPoint)) return;
    _anchorPoint = point;
    // This cached product depends on both anchor and size, so setContentSize recomputes it too. A
    // 200 x 100 node with anchor (0.5, 0.5) gets (100, 50).
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size.equals(_contentSize)) return;
    _contentSize = size;
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    // The next visit passes this on as a flag, which makes children with a normalized position
    // recompute it.
    _contentSizeDirty = true;
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    if (visible == _visible) return;
    _visible = visible;
    // A hidden node skipped its visits, so its matrices are refreshed when it shows again.
    if (_visible) markTransformDirty();
}

// --- Rotation ---

void Node::setRotation(float rotation) {
    if (_rotationZ_X == rotation) return;
    _rotationZ_X = _rotationZ_Y = rotation;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation) {
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z) return;
    markTransformDirty();
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_Y = _rotationZ_X = rotation.z;
    updateRotationQuat();
}

void Node::setRotationQuat(const Quaternion& quat) {
    _rotationQuat = quat;
    // The Euler angles are derived from the quaternion so that both forms agree; a later change of
    // a single angle rebuilds the quaternion from them.
    updateRotation3D();
    markTransformDirty();
}

void Node::setRotationSkewX(float rotationX) {
    if (_rotationZ_X == rotationX) return;
    _rotationZ_X = rotationX;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY) {
    if (_rotationZ_Y == rotationY) return;
    _rotationZ_Y = rotationY;
    markTransformDirty();
    updateRotationQuat();
}

// Builds the quaternion from the three angles, halved as quaternions require. Z is negated because
// a positive rotation here turns clockwise. A plain rotation of 90 gives a half angle of -45
// degrees, so z is about -0.707 and w about 0.707.
void Node::updateRotationQuat() {
    float halfRadX = _rotationX * 0.5f * kDegreesToRadians;
    float halfRadY = _rotationY * 0.5f * kDegreesToRadians;
    // A quaternion cannot hold a rotation skew; the matrix applies the skew itself.
    float halfRadZ = _rotationZ_X == _rotationZ_Y ? -_rotationZ_X * 0.5f * kDegreesToRadians : 0.0f;
    float sx = std::sin(halfRadX), cx = std::cos(halfRadX);
    float sy = std::sin(halfRadY), cy = std::cos(halfRadY);
    float sz = std::sin(halfRadZ), cz = std::cos(halfRadZ);
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

// The reverse of updateRotationQuat, with Z negated back: z = -0.707 and w = 0.707 give 90
// degrees. Both Z angles get the same value, so a rotation skew set earlier ends here.
void Node::updateRotation3D() {
    float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    _rotationX = std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y)) * kRadiansToDegrees;
    // Rounding can push the value slightly past 1 or -1, where asin would return NaN.
    float sy = std::clamp(2.0f * (w * y - z * x), -1.0f, 1.0f);
    _rotationY = std::asin(sy) * kRadiansToDegrees;
    _rotationZ_X = _rotationZ_Y =
        -std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * kRadiansToDegrees;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// --- Children ---

void Node::addChild(Node* child) {
    addChild(child, child->_localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    CCASSERT(child != nullptr, "a child must not be null");
    CCASSERT(child->_parent == nullptr, "a child can be added only once");
    addChildHelper(child, localZOrder, tag, "", true);
}

// Sets the name but not the tag: INVALID_TAG is just a filler argument here, and the child keeps
// the tag it had. The overload with a tag leaves the name alone in the same way.
void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    CCASSERT(child != nullptr, "a child must not be null");
    CCASSERT(child->_parent == nullptr, "a child can be added only once");
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    if (_children.empty()) _children.reserve(4);
    // The next visit then reports a changed transform to the whole subtree, the new child
    // included.
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_setLocalZOrder(localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    child->setParent(this);
    // The running number makes later children sort after earlier ones with the same Z.
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    // A child added to a running parent catches up on the calls it missed. If the transition is
    // still going on, the second call is left to this node's own onEnterTransitionDidFinish.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
    // Only the newcomer needs this node's colour and opacity: the other children have them already, and
    // passing them to every child again made filling a node quadratic.
    if (_cascadeColorEnabled) child->updateDisplayedColor(_displayedColor);
    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
}

// The first match in list order wins. Sorting reorders the list, so with duplicate tags the result
// can change after a visit.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child && child->_tag == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    size_t hash = std::hash<std::string>{}(name);
    for (Node* child : _children) {
        // Comparing hashes rules out most children cheaply; the string comparison decides, since
        // different names can share a hash. setName has to keep both fields in step.
        if (child->_hashOfName == hash && child->_name == name) return child;
    }
    return nullptr;
}

// Calls the callback for nodes whose names match a path of regular expressions, until it returns
// true. A leading "//" repeats the search from every descendant. The callback runs while child
// lists are being walked, so it must not add or remove children in them.
void Node::enumerateChildren(const std::string& name, std::function<bool(Node*)> callback) const {
    size_t length = name.length();
    size_t start = 0;
    size_t count = length;
    bool recursive = false;
    if (length > 2 && name[0] == '/' && name[1] == '/') {
        recursive = true;
        start = 2;
        count -= 2;
    }
    bool fromParent = false;
    // A trailing "/.." is cut off and replaced by an extra level in front: "b/.." becomes
    // "[[:alnum:]]+/b", which finds nodes named b under children with purely alphanumeric names.
    if (length > 3 && name.compare(length - 3, 3, "/..") == 0) {
        fromParent = true;
        count -= 3;
    }
    std::string pattern = name.substr(start, count);
    if (fromParent) pattern.insert(0, "[[:alnum:]]+/");

    if (recursive) {
        doEnumerateRecursive(this, pattern, callback);
    } else {
        doEnumerate(pattern, callback);
    }
}

// Tries the pattern with the node as its starting point and then with each descendant, depth
// first. True means that the callback asked to stop, and it ends the search at every level.
bool Node::doEnumerateRecursive(const Node* node, const std::string& name,
                                const std::function<bool(Node*)>& callback) const {
    if (node->doEnumerate(name, callback)) return true;
    for (Node* child : node->getChildren()) {
        if (doEnumerateRecursive(child, name, callback)) return true;
    }
    return false;
}

// Handles one level of the path and passes the rest on to the matching children. For "a/b[0-9]"
// the children named a are matched here, and each of them looks for "b[0-9]" among its own. The
// name is taken by value because it is shortened on the way.
bool Node::doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const {
    size_t slash = name.find('/');
    std::string levelPattern = name;
    bool descend = false;
    if (slash != std::string::npos) {
        levelPattern = name.substr(0, slash);
        name.erase(0, slash + 1);
        descend = true;
    }
    // The pattern must match the whole name, not part of it. A malformed expression makes the
    // constructor throw std::regex_error.
    const std::regex expression(levelPattern);
    for (Node* child : _children) {
        if (!std::regex_match(child->_name, expression)) continue;
        if (!descend) {
            if (callback(child)) return true;
        } else if (child->doEnumerate(name, callback)) {
            return true;
        }
    }
    return false;
}

void Node::setParent(Node* parent) {
    _parent = parent;
    markTransformDirty();
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty()) return;
    ssize_t index = _children.getIndex(child);
    // The index is negative for a node that is not a child of this one, and the call then does
    // nothing.
    if (index >= 0) detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (child) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    Node* child = getChildByName(name);
    if (child) removeChild(child, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    for (Node* child : _children) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        // Children that others still hold live on after the list is cleared, so their parent
        // pointer is reset first.
        child->setParent(nullptr);
    }
    _children.clear();
}

// Exit callbacks run while the child still has its parent, and only when this node is running. The
// erase comes last because the list may hold the last reference to the child.
void Node::detachChild(Node* child, ssize_t index, bool doCleanup) {
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    child->setParent(nullptr);
    _children.erase(index);
}

// Even with an unchanged Z the child gets a new arrival number, so it moves behind its equals in
// the order and is drawn after them. The sorting itself waits for the next visit.
void Node::reorderChild(Node* child, int localZOrder) {
    _reorderChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_setLocalZOrder(localZOrder);
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    // std::sort does not keep equal elements in order; the arrival number in the comparison
    // settles such ties.
    std::sort(_children.begin(), _children.end(), nodeComparisonLess);
    _reorderChildDirty = false;
}

// --- Identity ---

void Node::setName(const std::string& name) {
    _name = name;
    _hashOfName = std::hash<std::string>{}(name);
}

void Node::setUserObject(Ref* userObject) {
    // Retaining before releasing keeps the object alive when the same one is set again and this
    // node holds its only reference.
    CC_SAFE_RETAIN(userObject);
    CC_SAFE_RELEASE(_userObject);
    _userObject = userObject;
}

// --- Shader ---

void Node::setGLProgramState(GLProgramState* glProgramState) {
    if (glProgramState == _glProgramState) return;
    releaseProgramState(_glProgramState);
    _glProgramState = glProgramState;
    // Null is allowed and leaves the node without a shader state.
    if (!_glProgramState) return;
    retainProgramState(_glProgramState);
    bindProgramState(_glProgramState, this);
}

void Node::setGLProgram(GLProgram* glProgram) {
    // The same program keeps the current state; a different one takes the state that the cache
    // holds for it.
    if (_glProgramState && programOf(_glProgramState) == glProgram) return;
    releaseProgramState(_glProgramState);
    _glProgramState = programStateFor(glProgram);
    if (!_glProgramState) return;
    retainProgramState(_glProgramState);
    bindProgramState(_glProgramState, this);
}

GLProgram* Node::getGLProgram() const {
    return _glProgramState ? programOf(_glProgramState) : nullptr;
}

// --- Lifecycle ---

void Node::onEnter() {
    if (_onEnterCallback) _onEnterCallback();
    if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->onEnter();
    // Reset on each entry, so a child added during the transition does not hear of its end too
    // early.
    _isTransitionFinished = false;
    for (Node* child : _children) child->onEnter();
    // Children enter first; this node's timers, actions and listeners resume after them.
    resume();
    // From here on, added children are entered at once, and new actions and timers start unpaused.
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    if (_onEnterTransitionDidFinishCallback) _onEnterTransitionDidFinishCallback();
    _isTransitionFinished = true;
    for (Node* child : _children) child->onEnterTransitionDidFinish();
}

// Runs before onExit, while the subtree is still running, and passes from parent to children.
void Node::onExitTransitionDidStart() {
    if (_onExitTransitionDidStartCallback) _onExitTransitionDidStartCallback();
    for (Node* child : _children) child->onExitTransitionDidStart();
}

void Node::onExit() {
    if (_onExitCallback) _onExitCallback();
    if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->onExit();
    // The reverse of onEnter: this node pauses and stops running before its children exit.
    pause();
    _running = false;
    for (Node* child : _children) child->onExit();
}

// Stops actions and timers in the whole subtree, children included. Listeners are not touched
// here; onExit pauses them and the destructor removes them.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : _children) child->cleanup();
}

// --- Drawing ---

void Node::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    CC_UNUSED_PARAM(renderer);
    CC_UNUSED_PARAM(transform);
    CC_UNUSED_PARAM(flags);
}

void Node::draw() {
    // Draws with the matrix left by the last visit, without updating it.
    draw(_director->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

// Starts a walk from the director's current matrix. The dirty flag makes this node and the visible
// nodes below it recompute their matrices.
void Node::visit() {
    const Mat4& parentTransform = _director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    visit(_director->getRenderer(), parentTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;

    uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The director's stack carries this node's matrix during the drawing, for code that reads it
    // from there. The pop at the end has to balance the push, so nothing between them may return
    // early.
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        // The index is shared by both loops: the first stops at the first child with Z 0 or more,
        // and the second goes on from there. With Z values -1, 0 and 2, the order is the first
        // child, this node, then the other two.
        ssize_t i = 0;
        // Negative local Z lies below this node's own drawing.
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (!child || child->_localZOrder >= 0) break;
            child->visit(renderer, _modelViewTransform, flags);
        }
        // The camera test covers this node's own drawing alone. The children are visited either
        // way, since each has a mask of its own.
        if (visibleByCamera) draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }

    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// Without a visiting camera everything is drawn. Otherwise one common bit is enough: camera flag 2
// sees a node with mask 3, but not one with mask 1.
bool Node::isVisitableByVisitingCamera() const {
    unsigned short cameraFlag = visitingCameraFlag();
    return cameraFlag == 0 || (cameraFlag & _cameraMask) != 0;
}

// Walks up to the root and returns it if it is a scene. The result is null for a node without a
// parent and for a tree that is not attached to a scene.
Scene* Node::getScene() const {
    if (!_parent) return nullptr;
    Node* root = _parent;
    while (root->_parent) root = root->_parent;
    return asScene(root);
}

// The box is in the parent's coordinates and encloses this node's own content size after the
// transform; children that stick out are not counted.
Rect Node::getBoundingBox() const {
    Rect rect(0, 0, _contentSize.width, _contentSize.height);
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

// --- Services ---

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher) return;
    // Listeners belong to the dispatcher they were registered with; they are dropped, not moved to
    // the new one.
    removeListeners(_eventDispatcher, this);
    retainDispatcher(dispatcher);
    releaseDispatcher(_eventDispatcher);
    _eventDispatcher = dispatcher;
}

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager == _actionManager) return;
    // Running actions are not carried over: they end with the old manager, which would otherwise
    // keep driving this node.
    _actionManager->removeAllActionsFromTarget(this);
    CC_SAFE_RETAIN(actionManager);
    CC_SAFE_RELEASE(_actionManager);
    _actionManager = actionManager;
}

Action* Node::runAction(Action* action) {
    CCASSERT(action != nullptr, "an action must not be null");
    // Before the node has entered a scene the action is added paused, and resume() in onEnter
    // starts it.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    _actionManager->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) {
    return _actionManager->getActionByTag(tag, this);
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler) return;
    // Timers are dropped rather than moved, so callers have to schedule them again on the new
    // scheduler.
    _scheduler->unscheduleAllForTarget(this);
    CC_SAFE_RETAIN(scheduler);
    CC_SAFE_RELEASE(_scheduler);
    _scheduler = scheduler;
}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate() {
    _scheduler->unscheduleUpdate(this);
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    // On a node that is not running the timer is registered paused and starts with onEnter.
    _scheduler->schedule(selector, this, interval, REPEAT_FOREVER, 0.0f, !_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    // A repeat count of 0 means a single call, made once the delay has passed.
    _scheduler->schedule(selector, this, 0.0f, 0, delay, !_running);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    if (!selector) return;
    _scheduler->unschedule(selector, this);
}

void Node::unscheduleAllCallbacks() {
    _scheduler->unscheduleAllForTarget(this);
}

void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    resumeListeners(_eventDispatcher, this);
}

// Acts on this node alone; a whole subtree pauses because onExit visits each child.
void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    pauseListeners(_eventDispatcher, this);
}

// Passes the frame on to the components. It is called per frame only once an update is scheduled,
// which addComponent does.
void Node::update(float delta) {
    if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->visit(delta);
}

// --- Transforms ---

void Node::updateTransform() {
    for (Node* child : _children) child->updateTransform();
}

// Rebuilds the matrix if a property changed and returns the cached one otherwise. Points are
// scaled, turned around the anchor and then moved to the position. With position 100, width 40,
// anchor 0.5 and scale 2, the local point 20 scales to 40, the anchor shift takes it to 0 and the
// translation to 100.
const Mat4& Node::getNodeToParentTransform() const {
    if (_transformDirty) {
        float x = _position.x;
        float y = _position.y;
        float z = _positionZ;
        // The position then names the lower left corner of the unscaled node, while scaling and
        // rotation still pivot on the anchor.
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }
        bool needsSkewMatrix = _skewX != 0.0f || _skewY != 0.0f;
        // The anchor is scaled here because it is subtracted before the scale is applied to the
        // matrix.
        Vec2 anchor(_anchorPointInPoints.x * _scaleX, _anchorPointInPoints.y * _scaleY);
        bool anchorIsZero = _anchorPointInPoints.x == 0.0f && _anchorPointInPoints.y == 0.0f;
        // With a skew the anchor is taken off at the very end instead, so that the skew acts
        // around it too.
        if (!needsSkewMatrix && !anchorIsZero) {
            x -= anchor.x;
            y -= anchor.y;
        }

        Mat4 translation;
        Mat4::createTranslation(x + anchor.x, y + anchor.y, z, &translation);
        Mat4::createRotation(_rotationQuat, &_transform);

        if (_rotationZ_X != _rotationZ_Y) {
            // Rotation skew: each axis turns by its own angle.
            float radiansX = -_rotationZ_X * kDegreesToRadians;
            // The Y angle turns the x axis and the X angle turns the y axis; equal angles would
            // give an ordinary rotation.
            float radiansY = -_rotationZ_Y * kDegreesToRadians;
            float cx = std::cos(radiansX), sx = std::sin(radiansX);
            float cy = std::cos(radiansY), sy = std::sin(radiansY);
            // The matrix is stored by columns, so 0, 4 and 8 start the three axes. Both values are
            // read before writing, since the second formula needs the old first one.
            for (int column : {0, 4, 8}) {
                float a = _transform.m[column];
                float b = _transform.m[column + 1];
                _transform.m[column] = cy * a - sx * b;
                _transform.m[column + 1] = sy * a + cx * b;
            }
        }

        Mat4::multiply(translation, _transform, &_transform);
        // Shifts by the anchor in the rotated axes, which makes the anchor the pivot of the
        // rotation.
        _transform.translate(-anchor.x, -anchor.y, 0.0f);

        // Multiplying a column scales that axis as a matrix product on the right would, and leaves
        // the translation in column 12 unchanged.
        if (_scaleX != 1.0f) {
            _transform.m[0] *= _scaleX;
            _transform.m[1] *= _scaleX;
            _transform.m[2] *= _scaleX;
        }
        if (_scaleY != 1.0f) {
            _transform.m[4] *= _scaleY;
            _transform.m[5] *= _scaleY;
            _transform.m[6] *= _scaleY;
        }
        if (_scaleZ != 1.0f) {
            _transform.m[8] *= _scaleZ;
            _transform.m[9] *= _scaleZ;
            _transform.m[10] *= _scaleZ;
        }

        if (needsSkewMatrix) {
            Mat4 skew;
            // The skew adds a share of one axis to the other: a skewX of 45 degrees has a tangent
            // of 1, so a point's x grows by its y.
            skew.m[1] = std::tan(_skewY * kDegreesToRadians);
            skew.m[4] = std::tan(_skewX * kDegreesToRadians);
            Mat4::multiply(_transform, skew, &_transform);
            if (!anchorIsZero) {
                float ux = -_anchorPointInPoints.x;
                float uy = -_anchorPointInPoints.y;
                // Moves the origin back by the unscaled anchor through the finished axes, which
                // already contain scale and skew.
                _transform.m[12] += _transform.m[0] * ux + _transform.m[4] * uy;
                _transform.m[13] += _transform.m[1] * ux + _transform.m[5] * uy;
            }
        }
    }

    // Slot 0 holds the extra transform and slot 1 the node's own matrix without it. The product
    // starts from slot 1, so repeated calls before the next visit do not apply the extra transform
    // twice.
    if (_additionalTransform) {
        if (_transformDirty) _additionalTransform[1] = _transform;
        if (_transformUpdated) Mat4::multiply(_additionalTransform[1], _additionalTransform[0], &_transform);
    }
    _transformDirty = _additionalTransformDirty = false;
    return _transform;
}

// Sets the matrix directly, leaving position, rotation and scale as they were. A later change to
// one of these rebuilds the matrix from them and replaces this one.
void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    if (_additionalTransform) _additionalTransform[1] = transform;
}

void Node::setAdditionalTransform(const Mat4& additionalTransform) {
    // The pointer overload takes a non-const matrix, so it gets a local copy; it copies the
    // contents and does not keep the pointer.
    Mat4 copy = additionalTransform;
    setAdditionalTransform(&copy);
}

void Node::setAdditionalTransform(Mat4* additionalTransform) {
    if (!additionalTransform) {
        delete[] _additionalTransform;
        _additionalTransform = nullptr;
    } else {
        if (!_additionalTransform) {
            _additionalTransform = new Mat4[2];
            // Saves the plain matrix before the first product overwrites it. If that matrix is out
            // of date, the next rebuild refreshes the slot.
            _additionalTransform[1] = _transform;
        }
        _additionalTransform[0] = *additionalTransform;
    }
    _inverseDirty = true;
    _additionalTransformDirty = true;
    _transformUpdated = true;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    AffineTransform ret;
    GLToCGAffine(getNodeToParentTransform().m, &ret);
    return ret;
}

// Multiplies the matrices of the parents on the left until it meets the ancestor, whose own matrix
// is left out. A null ancestor, or one that is not above this node, gives the transform up to the
// root.
Mat4 Node::getNodeToParentTransform(Node* ancestor) const {
    Mat4 t = getNodeToParentTransform();
    for (Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent()) {
        Mat4::multiply(p->getNodeToParentTransform(), t, &t);
    }
    return t;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const {
    AffineTransform t = getNodeToParentAffineTransform();
    for (Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent()) {
        // AffineTransformConcat applies its first argument first, so the order is the opposite of
        // the matrix product above.
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    }
    return t;
}

const Mat4& Node::getParentToNodeTransform() const {
    // The inverse is kept until the transform changes, since inverting a matrix is costly and
    // queries may repeat.
    if (_inverseDirty) {
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    AffineTransform ret;
    GLToCGAffine(getParentToNodeTransform().m, &ret);
    return ret;
}

Mat4 Node::getNodeToWorldTransform() const {
    return getNodeToParentTransform(nullptr);
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    return getNodeToParentAffineTransform(nullptr);
}

// Recomputed from the whole parent chain on each call, so it is right even when no visit has
// followed a change. Callers converting many points do better to keep the result.
Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Vec3 ret;
    // The last coordinate is 1, which makes the translation count; with 0 the point would be
    // treated as a direction.
    getWorldToNodeTransform().transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &ret);
    return Vec2(ret.x, ret.y);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec3 ret;
    getNodeToWorldTransform().transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &ret);
    return Vec2(ret.x, ret.y);
}

// Brings this node's matrices up to date for the visit and returns the flags for its children. The
// parent's flags are passed on as well, so one change at the top refreshes every visible node
// below it.
uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // A normalized position follows the parent's size; a node without a parent has none to follow.
    if (_usingNormalizedPosition && _parent &&
        ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        const Size& size = _parent->getContentSize();
        // Written directly, because setPosition would switch the normalized mode off. A normalized
        // (0.5, 0.5) in a parent of 480 x 320 gives (240, 160).
        _position.x = _normalizedPosition.x * size.width;
        _position.y = _normalizedPosition.y * size.height;
        markTransformDirty();
        _normalizedPositionDirty = false;
    }
    uint32_t flags = parentFlags;
    if (_transformUpdated) flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    if (flags & FLAGS_DIRTY_MASK)
        Mat4::multiply(parentTransform, getNodeToParentTransform(), &_modelViewTransform);
    // Cleared after the matrix is built, since getNodeToParentTransform applies the additional
    // transform only while this is set.
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

// --- Components ---

Component* Node::getComponent(const std::string& name) {
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

bool Node::addComponent(Component* component) {
    // The container is created with the first component, so nodes without components do not pay
    // for one.
    if (!_componentContainer) _componentContainer = new (std::nothrow) ComponentContainer(this);
    // Components are updated from this node's per-frame update.
    scheduleUpdate();
    return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name) {
    return _componentContainer ? _componentContainer->remove(name) : false;
}

bool Node::removeComponent(Component* component) {
    return _componentContainer ? _componentContainer->remove(component) : false;
}

void Node::removeAllComponents() {
    if (_componentContainer) _componentContainer->removeAll();
}

// --- Colour and opacity ---

void Node::setOpacity(uint8_t opacity) {
    // The displayed value set here is provisional; updateCascadeOpacity replaces it with one that
    // takes the parent into account.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Computed from the real opacity each time, so repeated updates do not darken the node
    // further. With 128 here and 128 from the parent, 16384 / 255 gives 64.25, stored as 64.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (!_cascadeOpacityEnabled) return;
    // Children receive the product rather than this node's real opacity, so the effect adds up
    // over several levels.
    for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled) {
    if (_cascadeOpacityEnabled == cascadeOpacityEnabled) return;
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    // A parent that does not cascade counts as fully opaque.
    if (_parent && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    // A parent value of 255 returns each child to its own real opacity, and the child passes the
    // change on if it cascades itself.
    for (Node* child : _children) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    // The real colour is kept apart from the displayed one, so a later change of the parent's
    // colour starts again from the value set here.
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled by the parent's, with white as neutral: 200 under a parent channel of
    // 51 gives 40.
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (!_cascadeColorEnabled) return;
    for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
}

// Switching either way updates the children at once, since their displayed colours depend on this
// setting.
void Node::setCascadeColorEnabled(bool cascadeColorEnabled) {
    if (_cascadeColorEnabled == cascadeColorEnabled) return;
    _cascadeColorEnabled = cascadeColorEnabled;
    if (cascadeColorEnabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B(255, 255, 255);
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    // White leaves each child with its own real colour.
    for (Node* child : _children) child->updateDisplayedColor(Color3B(255, 255, 255));
}

// With applyChildren the mask goes to the whole present subtree. Children added later keep their
// own mask, as adding a child does not pass it on.
void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    _cameraMask = mask;
    if (!applyChildren) return;
    for (Node* child : _children) child->setCameraMask(mask, applyChildren);
}

NS_CC_END
