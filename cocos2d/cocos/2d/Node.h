/*
 * Holds the state of one scene-graph element and declares the operations that place, order, run
 * and draw it. Position, scale, rotation and skew are kept as separate fields, while the matrices
 * derived from them are caches guarded by dirty flags: a change marks, and a later read rebuilds.
 * During a visit the parent's matrix and flags travel downwards, and a node turns them into its
 * own model-view matrix before its children use it. Creation takes two steps, construction and
 * then init(), and a node counts as running between onEnter() and onExit(). Several accessors are
 * inline forwards to a virtual counterpart, so overriding that counterpart changes both names.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/Math.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Action;
// These types appear below only as pointers, so declarations are enough here. Code that calls into
// them must include their own headers.
class ActionManager;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class Touch;

// The element of the scene graph. A node owns its children (retained), knows its parent (not
// retained), carries a transform, a colour and opacity that can cascade down the tree, and is the
// target of timers, actions and event listeners. Each frame the running scene is visited in paint
// order; drawable subclasses queue their render commands from draw().
class Node : public Ref {
public:
    // Also the initial value of _tag, so it marks an untagged node and is no use for telling
    // children apart.
    static const int INVALID_TAG = -1;

    // Visit flags handed from a node to its children and to draw().
    enum { FLAGS_TRANSFORM_DIRTY = (1 << 0), FLAGS_CONTENT_SIZE_DIRTY = (1 << 1) };
    // Evaluates to 1 | 2 = 3, so a non-zero "flags & mask" means the parent moved, resized or
    // both. A further flag would have to start at 1 << 2 to stay clear of these bits.
    static const uint32_t FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY;

    // Follows the library's factory convention: the result is autoreleased, so add it to a parent
    // or retain it to keep it. Being static, it builds a plain Node even when called through a
    // subclass name, unless that subclass declares its own.
    static Node* create();

    // Process-wide tie-break counter: each insertion and each reorder takes the next value.
    static int s_globalOrderOfArrival;

    virtual std::string getDescription() const;

    // --- Order ---
    virtual void setLocalZOrder(int localZOrder);
    // Goes through the virtual setter, so a subclass that overrides setLocalZOrder() sees calls
    // made under this name too.
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Stores the value only: no re-sort request, no dispatcher notice.
    virtual void _setLocalZOrder(int z);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual int getZOrder() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // --- Transform (scale, position, skew, anchor, size, rotation) ---
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setScale(float scale);
    // Reports the X factor alone. With _scaleX = 2 and _scaleY = 3 it returns 2, so read the axes
    // separately when they may differ.
    virtual float getScale() const { return _scaleX; }
    virtual void setScale(float scaleX, float scaleY);

    virtual void setPosition(const Vec2& position);
    // The position is a fraction of the parent's content size: (0.5, 0.5) under a 200 x 100 parent
    // means (100, 50). It depends on the parent, so it has to be resolved again when that size
    // changes.
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getNormalizedPosition() const { return _normalizedPosition; }
    // A subclass that overrides just one setPosition() overload hides the others from callers
    // using the subclass type, unless it adds a using-declaration. The same holds for the other
    // overloaded virtuals here, such as addChild(), draw() and visit().
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    // Put together from two fields, since x and y live in _position and z is stored apart; the
    // result is a copy.
    virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
    virtual float getPositionZ() const { return _positionZ; }
    virtual float getVertexZ() const { return getPositionZ(); }

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }

    // The anchor is a fraction of the content size, not a length: (0.5, 0.5) on a 100 x 50 node is
    // the point (50, 25), which is what getAnchorPointInPoints() reports. A change of either
    // anchor or size therefore affects that derived point.
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }

    virtual void setVisible(bool visible);
    // Tells the node's own flag only. A node under a hidden parent can still answer true although
    // it is not drawn.
    virtual bool isVisible() const { return _visible; }

    virtual void setRotation(float rotation);
    // Reads the X half of the Z rotation. When the two halves were set apart through the
    // rotation-skew setters, _rotationZ_Y is not reflected here or in getRotation3D().
    virtual float getRotation() const { return _rotationZ_X; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return _rotationQuat; }
    virtual void setRotationSkewX(float rotationX);
    // Despite the similar name, this pair works on the Z rotation skew (_rotationZ_X), not on the
    // tilt in _rotationX. Use setRotation3D() for the latter.
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    virtual float getRotationY() const { return getRotationSkewY(); }

    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // --- Children ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Name patterns: "//" in front searches the whole subtree, "/.." at the end names the parent
    // level, "a/b" names b below a; each level is a regular expression matched in full. The
    // callback returns true to stop.
    virtual void enumerateChildren(const std::string& name, std::function<bool(Node* node)> callback) const;
    // Hands out the live container. Inserting or erasing through it bypasses addChild() and
    // removeChild(), so the child's parent link and lifecycle calls would not follow. Adding or
    // removing children while iterating over it invalidates the iteration.
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    // The count is signed, so comparing it with a size_t mixes signedness.
    virtual ssize_t getChildrenCount() const { return _children.size(); }
    // Sets only the child's side of the link; the parent's list is not changed. Use addChild() and
    // the remove methods to keep both sides in step.
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    // With cleanup true the child's actions and timers are dropped as well. Pass false for a child
    // that will be added again and should carry on with them. Removal releases the parent's
    // reference, so retain the child first if it must survive.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    // Brings _children into paint order. Siblings with local Z 1, 0, 0 and arrival 5, 9, 7 end up
    // as (0, 7), (0, 9), (1, 5).
    virtual void sortAllChildren();

    // Stores the number without asking for a new sort, so the order of siblings does not change by
    // this call alone.
    void setOrderOfArrival(int orderOfArrival) { _orderOfArrival = orderOfArrival; }
    int getOrderOfArrival() const { return _orderOfArrival; }

    // --- Identity and user data ---
    virtual int getTag() const { return _tag; }
    // Plain store with no check for duplicates, so siblings may share a tag.
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    // Keeps the bare pointer: nothing is retained, and a replaced value is not freed. The caller
    // must keep the pointee alive for as long as it is read, or use setUserObject() for a
    // reference-counted object.
    virtual void setUserData(void* userData) { _userData = userData; }
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }
    virtual void setUserObject(Ref* userObject);

    // --- Shader ---
    virtual void setGLProgram(GLProgram* glprogram);
    virtual void setGLProgramState(GLProgramState* glProgramState);
    // There is no separate program field; the program is reached through _glProgramState, which
    // pairs it with this node's uniform and attribute values.
    GLProgram* getGLProgram() const;
    GLProgramState* getGLProgramState() const { return _glProgramState; }

    // --- Lifecycle ---
    virtual bool isRunning() const { return _running; }
    // An override must call the base version, which is what marks the node as running and passes
    // the event on to the children. The usual order is onEnter, onEnterTransitionDidFinish,
    // onExitTransitionDidStart, onExit.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void cleanup();

    // There is one slot per event: a second call replaces the first callback, and an empty
    // function clears it. The function is copied, so a captured strong reference to this node
    // would keep the node alive until the slot is cleared.
    void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    const std::function<void()>& getOnEnterCallback() const { return _onEnterCallback; }
    void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    const std::function<void()>& getOnExitCallback() const { return _onExitCallback; }
    void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
        _onEnterTransitionDidFinishCallback = callback;
    }
    void setonExitTransitionDidStartCallback(const std::function<void()>& callback) {
        _onExitTransitionDidStartCallback = callback;
    }

    // --- Drawing ---
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void draw();
    // Children with negative local Z are painted before the node's own draw(), the rest after it.
    // An override that skips the base version has to take over both the flag handling and the walk
    // over the children.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();

    virtual Scene* getScene() const;
    // The rectangle is in the parent's coordinates and axis-aligned, so a rotated node gets a box
    // larger than itself.
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const { return getBoundingBox(); }

    // --- Services: event dispatcher, actions, timers ---
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    // Running actions are held by the manager, not by the node, so a new manager knows nothing of
    // those started on the previous one.
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManager() const { return _actionManager; }
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);

    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getScheduler() const { return _scheduler; }
    // Registers update() to be called once per frame; without this or the priority form, update()
    // is not driven by the scheduler. Lower priority values run earlier.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // The selector is the key by which unschedule() finds the timer again. The interval is in
    // seconds, and 0 means every frame.
    void schedule(SEL_SCHEDULE selector, float interval);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllCallbacks();
    virtual void resume();
    // Suspends this node's timers, actions and listeners without discarding them, so resume() can
    // continue them.
    virtual void pause();
    virtual void update(float delta);

    // --- Transforms between spaces ---
    virtual void updateTransform();
    virtual const Mat4& getNodeToParentTransform() const;
    // The affine forms are the 2D view of the matrix; depth and 3D tilt do not survive the
    // conversion.
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Returned by value, unlike the version without arguments, because it is a product over
    // several levels rather than a cached member.
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
    // Returned by reference although the inverse is worked out lazily. Copy the matrix if it must
    // outlast later changes to the node.
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The touch's location in GL coordinates, in this node's space.
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    void setAdditionalTransform(Mat4* additionalTransform);
    void setAdditionalTransform(const Mat4& additionalTransform);
    // Refreshes the model-view transform when this node or an ancestor moved or resized; returns
    // the flags for the children.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    // --- Components ---
    Component* getComponent(const std::string& name);
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();

    // --- Colour and opacity ---
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    // The parameter is eight bits wide, so clamp first: 256 arrives as 0 and -1 as 255.
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    // A no-op here, matched by the constant false below. Subclasses whose colours are
    // premultiplied by alpha override both.
    virtual void setOpacityModifyRGB(bool value) { CC_UNUSED_PARAM(value); }
    virtual bool isOpacityModifyRGB() const { return false; }

    // The default argument is chosen by the static type of the call, so an override should repeat
    // the same default.
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    unsigned short getCameraMask() const { return _cameraMask; }
    bool isVisitableByVisitingCamera() const;

    // Second construction step, where failure can be reported through the return value. A subclass
    // should call its base init() first and give up if that returns false.
    virtual bool init();

protected:
    // Not public, so outside code goes through a factory and cannot skip init() by accident.
    Node();
    // Protected to keep nodes off the stack and away from a direct delete; their lifetime is
    // governed by retain() and release().
    virtual ~Node();

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Hook for subclasses that bake colour into vertices; a plain node has none to refresh.
    virtual void updateColor() {}

    // Sets inverse dirty, transform dirty and transform updated.
    void markTransformDirty() { _inverseDirty = _transformDirty = _transformUpdated = true; }
    // The rotation is stored twice, as angles and as a quaternion. This one derives the quaternion
    // from the angles and updateRotation3D() goes the other way, so a change to one form must be
    // followed by the matching call.
    void updateRotationQuat();
    void updateRotation3D();
    // Shared by the addChild() forms; setTag selects whether the tag or the name is the identifier
    // to store.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    // The index must be the position of this very child in _children, since the entry is erased by
    // index. Taking both spares a second search.
    void detachChild(Node* child, ssize_t index, bool doCleanup);
    // Returns true once the callback has asked to stop, which lets the nested search unwind
    // without visiting further nodes.
    bool doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const;
    bool doEnumerateRecursive(const Node* node, const std::string& name,
                              const std::function<bool(Node*)>& callback) const;

    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    // Two halves of one Z rotation. Equal values turn the node rigidly, while different ones shear
    // it.
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    Quaternion _rotationQuat;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    Vec2 _position;
    float _positionZ = 0.0f;
    Vec2 _normalizedPosition;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;
    // Starts true so that the first visit treats the size as changed.
    bool _contentSizeDirty = true;
    Mat4 _modelViewTransform;
    // The matrices and their flags are mutable because const getters refresh them on demand.
    // Transform and inverse have separate flags, so the inverse is computed only when someone asks
    // for it.
    mutable Mat4 _transform;
    mutable bool _transformDirty = true;
    mutable Mat4 _inverse;
    mutable bool _inverseDirty = true;
    // Element 0: the additional matrix; element 1: the last transform without it.
    mutable Mat4* _additionalTransform = nullptr;
    mutable bool _additionalTransformDirty = false;
    bool _transformUpdated = true;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    Vector<Node*> _children;
    // Not retained, since the parent already retains this node and a reference back would keep
    // both alive forever.
    Node* _parent = nullptr;
    Director* _director = nullptr;
    int _tag = INVALID_TAG;
    std::string _name;
    // Lets a name lookup reject most candidates by comparing numbers. Equal hashes do not prove
    // equal names, so the string still has to be compared. Change _name only together with this
    // field.
    size_t _hashOfName = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;
    GLProgramState* _glProgramState = nullptr;
    int _orderOfArrival = 0;
    // These are raw pointers, unlike the entries of _children, whose container retains and
    // releases by itself. Reference counts for them have to be balanced by hand.
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    bool _running = false;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    // Lets several insertions or reorders share one sort, done when the order is next needed.
    bool _reorderChildDirty = false;
    bool _isTransitionFinished = false;
    ComponentContainer* _componentContainer = nullptr;
    // Displayed values are derived from the real ones and the parent's, so write the real ones and
    // let the update methods recompute these.
    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B(255, 255, 255);
    Color3B _realColor = Color3B(255, 255, 255);
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    // A bit mask with only bit 0 set at first; a camera visits the node when its own flag is among
    // these bits.
    unsigned short _cameraMask = 1;
    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

private:
    // A copy would share the raw pointers and claim children whose parent link names another node.
    CC_DISALLOW_COPY_AND_ASSIGN(Node);
};

// Paint order among siblings: local Z order, then order of arrival.
bool nodeComparisonLess(Node* n1, Node* n2);

NS_CC_END
