#pragma once

#include <GLES2/gl2.h>

#include "2d/Node.h"
#include "base/Director.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "support/EngineGLTest.h"

// Nodes drawn through the director's renderer into the shared headless frame (480 x 320), with a 2D
// projection in points: one point is one pixel, origin at the bottom left.
class DrawingFixture : public cctest::EngineGLTest {
protected:
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        _director = director();
        cocos2d::Mat4 projection;
        cocos2d::Mat4::createOrthographicOffCenter(0, 480, 0, 320, -1024, 1024, &projection);
        _director->loadMatrix(cocos2d::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, projection);
        _director->loadIdentityMatrix(cocos2d::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    }

    cocos2d::Renderer* renderer() { return _director->getRenderer(); }

    // One frame of a tree: visit, then render; the statistics count this frame only.
    void drawFrame(cocos2d::Node* root) {
        renderer()->clearDrawStats();
        root->visit(renderer(), cocos2d::Mat4::IDENTITY, cocos2d::Node::FLAGS_TRANSFORM_DIRTY);
        renderer()->render();
    }

    cocos2d::Director* _director = nullptr;
};
