/*
 * Checks the camera's conversions between window points and world space, and its handling of the
 * GL viewport. The hit test runs once per director projection, with a scene that has been through
 * one frame; the other tests create a camera directly. Expected values rest on a window of 480 by
 * 320 points, whose centre is (240, 160).
 */
#include "2d/Camera.h"

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "base/Director.h"
#include "support/EngineGLTest.h"

using namespace cocos2d;

namespace {

class CameraTest : public cctest::EngineGLTest, public ::testing::WithParamInterface<Director::Projection> {};

// With the default camera, the ray through window point (x, y) meets the plane z = 0 at (x, y).
TEST_P(CameraTest, DefaultCameraHitsNodesWhereTheWindowPointIs) {
    director()->setProjection(GetParam());
    Scene* scene = Scene::create();
    Node* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setPosition(200, 100);
    scene->addChild(node);
    director()->runWithScene(scene);
    // Steps one frame so that the director has taken up the scene before its camera is used.
    stepFrame();
    Camera* camera = scene->getDefaultCamera();
    const Rect rect(0, 0, 100, 50);

    Vec3 hit;
    // The hit comes back in the node's own space: window point (250, 120) minus the node position
    // (200, 100) gives (50, 20).
    EXPECT_TRUE(
        Camera::isScreenPointInRect(Vec2(250, 120), camera, node->getWorldToNodeTransform(), rect, &hit));
    // Single precision through the inverted perspective: within a quarter of a point.
    EXPECT_NEAR(hit.x, 50, 0.25f);
    EXPECT_NEAR(hit.y, 20, 0.25f);
    // 190 - 200 = -10 lies left of the rect. A rect without width and a null camera are refused as
    // well, and the hit pointer may be null in these calls.
    EXPECT_FALSE(
        Camera::isScreenPointInRect(Vec2(190, 120), camera, node->getWorldToNodeTransform(), rect, nullptr));
    EXPECT_FALSE(Camera::isScreenPointInRect(Vec2(250, 120), camera, node->getWorldToNodeTransform(),
                                             Rect(0, 0, 0, 50), nullptr));
    EXPECT_FALSE(
        Camera::isScreenPointInRect(Vec2(250, 120), nullptr, node->getWorldToNodeTransform(), rect, nullptr));

    const Vec2 centre = camera->projectGL(Vec3(240, 160, 0));
    EXPECT_NEAR(centre.x, 240, 0.01f);
    EXPECT_NEAR(centre.y, 160, 0.01f);
    // The point in between is not checked, only that projecting it leads back to (100, 60).
    const Vec3 back = camera->unprojectGL(Vec3(100, 60, 0));
    const Vec2 again = camera->projectGL(back);
    EXPECT_NEAR(again.x, 100, 0.25f);
    EXPECT_NEAR(again.y, 60, 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Projections, CameraTest,
                         ::testing::Values(Director::Projection::_2D, Director::Projection::_3D),
                         [](const ::testing::TestParamInfo<Director::Projection>& info) {
                             return info.param == Director::Projection::_2D ? "Orthographic" : "Perspective";
                         });

// The same engine setup without the projection parameter, for tests that pick a projection
// themselves or do not depend on one.
class CameraViewTest : public cctest::EngineGLTest {};

TEST_F(CameraViewTest, PerspectiveCameraLooksDownAtTheWindowCentre) {
    director()->setProjection(Director::Projection::_3D);
    Camera* camera = Camera::create();
    const float zEye = director()->getZEye();
    Vec3 inView;
    // The last number before the output is w = 1, which makes the view's translation count. The
    // camera looks along negative z, so the plane z = 0 sits at -zEye in view space, while
    // getDepthInView reports the same distance as a positive number.
    camera->getViewMatrix().transformVector(240, 160, 0, 1, &inView);
    EXPECT_NEAR(inView.x, 0, 1e-3f);
    EXPECT_NEAR(inView.y, 0, 1e-3f);
    EXPECT_NEAR(inView.z, -zEye, 1e-3f);
    Mat4 atOrigin;
    EXPECT_NEAR(camera->getDepthInView(atOrigin), zEye, 1e-3f);
    // The view projection is the projection times the view.
    const Mat4 expected = camera->getProjectionMatrix() * camera->getViewMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(camera->getViewProjectionMatrix().m[i], expected.m[i], 1e-5f) << i;
}

TEST_F(CameraViewTest, ApplyUsesTheDefaultViewportAndRestorePutsTheOldOneBack) {
    Camera* camera = Camera::create();
    Camera::setDefaultViewport(experimental::Viewport(10, 20, 30, 40));
    // Sets a known viewport that differs from the default one in all four numbers, so that apply
    // and restore can be told apart.
    glViewport(0, 0, 480, 320);
    camera->apply();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{10, 20, 30, 40}));
    camera->restore();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 480, 320}));
    // The GL viewport and the static default both outlive this camera, so the director sets its
    // viewport again before the next test.
    director()->setViewport();
}

}  // namespace
