/*
 * Checks culling and the depth of 3D commands against the default camera of a running scene. The
 * fixture starts a scene and steps one frame, after which each test chooses the visiting camera
 * itself, because both results depend on that static setting.
 */
#include <gtest/gtest.h>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "support/EngineGLTest.h"

USING_NS_CC;

// Culling and 3D depth against the running scene's default camera (480 x 320 window).
class RendererVisibilityTest : public cctest::EngineGLTest {
protected:
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        _scene = Scene::create();
        director()->runWithScene(_scene);
        stepFrame();
    }

    void TearDown() override {
        // The visiting camera is static and belongs to this test's scene, so it is cleared before
        // the scene goes.
        Camera::setVisitingCamera(nullptr);
        cctest::EngineGLTest::TearDown();
    }

    static Mat4 at(float x, float y) {
        Mat4 transform;
        Mat4::createTranslation(x, y, 0, &transform);
        return transform;
    }

    Scene* _scene = nullptr;
};

TEST_F(RendererVisibilityTest, OnlyTheDefaultCameraCulls) {
    Renderer* renderer = director()->getRenderer();
    Camera::setVisitingCamera(nullptr);
    // With no visiting camera, even a far-off node counts as visible.
    EXPECT_TRUE(renderer->checkVisibility(at(5000, 5000), Size(10, 10)));
    Camera::setVisitingCamera(_scene->getDefaultCamera());
    EXPECT_FALSE(renderer->checkVisibility(at(5000, 5000), Size(10, 10)));
    EXPECT_TRUE(renderer->checkVisibility(at(100, 100), Size(10, 10)));
}

TEST_F(RendererVisibilityTest, HalfExtentReachingIntoTheWindowIsVisible) {
    Renderer* renderer = director()->getRenderer();
    Camera::setVisitingCamera(_scene->getDefaultCamera());
    // Centre 3 points left of the window, half width 5: it still overlaps.
    EXPECT_TRUE(renderer->checkVisibility(at(-8, 100), Size(10, 10)));
    // Centre 7 points left of the window: entirely outside.
    EXPECT_FALSE(renderer->checkVisibility(at(-12, 100), Size(10, 10)));
    // Scaling by 4 widens the reach to 20 points.
    Mat4 scaled = at(-12, 100);
    // Element 0 is the x scale, so the half width of 5 becomes 4 x 5 = 20.
    scaled.m[0] = 4;
    EXPECT_TRUE(renderer->checkVisibility(scaled, Size(10, 10)));
}

TEST_F(RendererVisibilityTest, CommandsRenderedAs3DTakeTheirDepthFromTheVisitingCamera) {
    const Camera* camera = _scene->getDefaultCamera();
    Camera::setVisitingCamera(_scene->getDefaultCamera());
    const Mat4 transform = at(10, 20);
    CustomCommand command;
    command.init(0, transform, RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_TRUE(command.is3D());
    // A non-zero depth shows that it was really worked out, so the comparison below can't pass on
    // two zeros.
    EXPECT_NE(command.getDepth(), 0.0f);
    EXPECT_EQ(command.getDepth(), camera->getDepthInView(transform));
}
