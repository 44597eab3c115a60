/*
 * Keeps a camera's projection and view matrices and converts points between world and window space
 * with them. The view follows the node's transform lazily: getViewMatrix compares the current
 * world transform with the one it last inverted, and getViewProjectionMatrix multiplies again only
 * when that check or initDefault has marked the product stale. A camera joins a scene's camera
 * list in onEnter and leaves it in onExit, both through setScene. Around a pass, apply has to come
 * before restore, which puts back the viewport that apply saved.
 */
#include "2d/Camera.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "2d/CameraBackgroundBrush.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "math/Quaternion.h"

NS_CC_BEGIN

Camera* Camera::_visitingCamera = nullptr;
// Shared by all cameras: applyViewport reads it on each pass, so a change reaches every camera at
// its next apply.
experimental::Viewport Camera::_defaultViewport;

Camera* Camera::create() {
    auto* camera = new (std::nothrow) Camera();
    if (camera == nullptr) return nullptr;
    camera->initDefault();
    camera->autorelease();
    camera->setDepth(0);
    return camera;
}

Camera* Camera::getDefaultCamera() {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

Camera::Camera() {
    // Depth 1 is the far end of GL's depth range, so what the pass draws after this brush is
    // nearer. The brush arrives autoreleased and needs the retain to outlive the current pool.
    _clearBrush = CameraBackgroundBrush::createDepthBrush(1.0f);
    CC_SAFE_RETAIN(_clearBrush);
}

Camera::~Camera() {
    CC_SAFE_RELEASE(_clearBrush);
}

bool Camera::initDefault() {
    Director* director = Director::getInstance();
    const Size size = director->getWinSize();
    switch (director->getProjection()) {
        case Director::Projection::_3D: {
            const float zEye = director->getZEye();
            _fieldOfView = 60;
            _aspectRatio = size.width / size.height;
            _nearPlane = 10;
            // The plane z = 0 lies zEye away from the camera, and the view reaches half a window
            // height behind it: with zEye 554 and height 640, the far plane is at 874.
            _farPlane = zEye + size.height / 2.0f;
            Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
            _viewProjectionDirty = true;
            // The position has to be set before lookAt, which takes its viewing direction from it.
            setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zEye));
            lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
            break;
        }
        case Director::Projection::_2D:
            _zoom[0] = size.width;
            _zoom[1] = size.height;
            _nearPlane = -1024;
            _farPlane = 1024;
            // One unit equals one window unit with the origin at the bottom left, so the camera
            // needs no offset or rotation of its own.
            Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, _nearPlane, _farPlane,
                                              &_projection);
            _viewProjectionDirty = true;
            setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
            setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
            break;
        default:
            break;
    }
    return true;
}

const Mat4& Camera::getViewMatrix() const {
    const Mat4 viewInv = getNodeToWorldTransform();
    // Bitwise comparison with the last inverted transform saves an inversion while nothing has
    // moved. The caches are mutable because this runs from const methods; the returned reference
    // shows later updates too.
    if (std::memcmp(viewInv.m, _viewInv.m, sizeof(viewInv.m)) != 0) {
        _viewProjectionDirty = true;
        _viewInv = viewInv;
        _view = viewInv.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Has to run first: a moved camera is noticed only there, and that call raises the flag tested
    // next.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::setAdditionalProjection(const Mat4& mat) {
    _projection = mat * _projection;
    getViewProjectionMatrix();
}

// The target is in the parent's space, like getPosition3D. The camera looks along its negative z
// axis, so zaxis points from the target back to the camera. From (0, 0, 10) towards the origin
// with y up, the axes come out as x, y and z, which is no rotation. The up vector must not be
// parallel to the line of sight, or its cross product with zaxis is zero.
void Camera::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 upv = up;
    upv.normalize();
    Vec3 zaxis = getPosition3D() - target;
    zaxis.normalize();
    Vec3 xaxis;
    Vec3::cross(upv, zaxis, &xaxis);
    xaxis.normalize();
    Vec3 yaxis;
    // Computed again from the other two axes, so up need not be exactly perpendicular to the line
    // of sight.
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    Mat4 rotation;
    rotation.m[0] = xaxis.x;
    rotation.m[1] = xaxis.y;
    rotation.m[2] = xaxis.z;
    rotation.m[4] = yaxis.x;
    rotation.m[5] = yaxis.y;
    rotation.m[6] = yaxis.z;
    rotation.m[8] = zaxis.x;
    rotation.m[9] = zaxis.y;
    rotation.m[10] = zaxis.z;

    Quaternion quaternion;
    Quaternion::createFromRotationMatrix(rotation, &quaternion);
    quaternion.normalize();
    setRotationQuat(quaternion);
}

Vec2 Camera::projectGL(const Vec3& src) const {
    const Size size = Director::getInstance()->getWinSize();
    Vec4 clip;
    getViewProjectionMatrix().transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    // Dividing by w gives -1 to 1 across the window, which is then scaled to its size: 0 in a
    // window 960 wide becomes 480.
    return Vec2((clip.x / clip.w + 1.0f) * 0.5f * size.width, (clip.y / clip.w + 1.0f) * 0.5f * size.height);
}

Vec3 Camera::unprojectGL(const Vec3& src) const {
    Vec3 dst;
    unprojectGL(Director::getInstance()->getWinSize(), &src, &dst);
    return dst;
}

// Reverses projectGL. A z of 0 is the near plane and 1 the far plane; x = 240 in a viewport 960
// wide becomes 0.25, then -0.5 in clip space.
void Camera::unprojectGL(const Size& viewport, const Vec3* src, Vec3* dst) const {
    Vec4 screen(src->x / viewport.width, src->y / viewport.height, src->z, 1.0f);
    screen.x = screen.x * 2.0f - 1.0f;
    screen.y = screen.y * 2.0f - 1.0f;
    screen.z = screen.z * 2.0f - 1.0f;
    getViewProjectionMatrix().getInversed().transformVector(&screen);
    if (screen.w != 0.0f) {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    dst->set(screen.x, screen.y, screen.z);
}

float Camera::getDepthInView(const Mat4& transform) const {
    const Mat4 inView = getViewMatrix() * transform;
    // Element 14 is the z translation. It is negative in front of the camera, so the sign is
    // flipped: an unrotated camera at z = 10 sees a node at z = 3 at depth 7.
    return -inView.m[14];
}

void Camera::setDepth(int8_t depth) {
    if (_depth == depth) return;
    _depth = depth;
    if (_scene) _scene->setCameraOrderDirty();
}

int Camera::getRenderOrder() const {
    // The signed 8-bit depth shifts the result between 32384 and 32639, and a higher depth gives a
    // higher order.
    return 127 * 256 + _depth;
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* clearBrush) {
    // Retaining before releasing keeps the brush alive when the same one is set again. With
    // nullptr, clearBackground draws nothing.
    CC_SAFE_RETAIN(clearBrush);
    CC_SAFE_RELEASE(_clearBrush);
    _clearBrush = clearBrush;
}

void Camera::clearBackground() {
    if (_clearBrush) _clearBrush->drawBackground(this);
}

void Camera::apply() {
    applyViewport();
}

void Camera::applyViewport() {
    // There is one slot for the saved viewport, so a second apply before restore would overwrite
    // the first one's.
    glGetIntegerv(GL_VIEWPORT, _oldViewport);
    glViewport(static_cast<GLint>(_defaultViewport._left), static_cast<GLint>(_defaultViewport._bottom),
               static_cast<GLsizei>(_defaultViewport._width), static_cast<GLsizei>(_defaultViewport._height));
}

void Camera::restore() {
    glViewport(_oldViewport[0], _oldViewport[1], _oldViewport[2], _oldViewport[3]);
}

void Camera::setScene(Scene* scene) {
    if (_scene == scene) return;
    if (_scene) {
        auto& cameras = _scene->_cameras;
        auto found = std::find(cameras.begin(), cameras.end(), this);
        // Erasing keeps the others in order, so the old scene needs no new sort.
        if (found != cameras.end()) cameras.erase(found);
        _scene = nullptr;
    }
    if (scene == nullptr) return;
    _scene = scene;
    auto& cameras = scene->_cameras;
    if (std::find(cameras.begin(), cameras.end(), this) != cameras.end()) return;
    cameras.push_back(this);
    scene->setCameraOrderDirty();
}

void Camera::onEnter() {
    if (_scene == nullptr) {
        // A scene given earlier through setScene is kept; otherwise the camera registers with the
        // scene it sits in, if there is one.
        Scene* scene = getScene();
        if (scene) setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit() {
    setScene(nullptr);
    Node::onExit();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Copied before Node::visit, which may consume the flag while it processes the transform.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

bool Camera::isScreenPointInRect(const Vec2& pt, const Camera* camera, const Mat4& worldToLocal,
                                 const Rect& rect, Vec3* p) {
    if (camera == nullptr || rect.size.width <= 0 || rect.size.height <= 0) return false;

    // Both points lie on the same line of sight, and only the line through them matters below, not
    // their exact depths.
    Vec3 nearPoint = camera->unprojectGL(Vec3(pt.x, pt.y, -1.0f));
    Vec3 farPoint = camera->unprojectGL(Vec3(pt.x, pt.y, 1.0f));
    worldToLocal.transformVector(nearPoint.x, nearPoint.y, nearPoint.z, 1.0f, &nearPoint);
    worldToLocal.transformVector(farPoint.x, farPoint.y, farPoint.z, 1.0f, &farPoint);

    const Vec3 direction = farPoint - nearPoint;
    const Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    const Vec3 b = Vec3(rect.origin.x + rect.size.width, rect.origin.y, 0.0f) - a;
    const Vec3 c = Vec3(rect.origin.x, rect.origin.y + rect.size.height, 0.0f) - a;
    Vec3 normal;
    Vec3::cross(b, c, &normal);

    const float along = normal.dot(direction);
    // A ray parallel to the node's plane never meets it.
    if (along == 0.0f) return false;
    // Solves for the point where the line meets the plane. For a rectangle 100 by 50 at the origin
    // the normal is (0, 0, 5000); from (20, 30, 10) along (0, 0, -20) the factor is 0.5 and q is
    // (20, 30, 0). The caller gets q even when it falls outside the rectangle.
    const Vec3 q = nearPoint + direction * ((normal.dot(a) - normal.dot(nearPoint)) / along);
    if (p) *p = q;
    return rect.containsPoint(Vec2(q.x, q.y));
}

NS_CC_END
