#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "math/Mat4.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "support/GLTestEnvironment.h"

// Nodes drawn through the director's renderer into the shared headless frame (480 x 320), with a 2D
// projection in points: one point is one pixel, origin at the bottom left.
class DrawingFixture : public cctest::GLTest {
protected:
    void SetUp() override {
        cctest::GLTest::SetUp();
        _director = cocos2d::Director::getInstance();
        cocos2d::Configuration::getInstance()->gatherGPUInfo();
        cocos2d::RenderState::initialize();
        cocos2d::GL::invalidateStateCache();
        cocos2d::Mat4 projection;
        cocos2d::Mat4::createOrthographicOffCenter(0, 480, 0, 320, -1024, 1024, &projection);
        _director->loadMatrix(cocos2d::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, projection);
        _director->loadIdentityMatrix(cocos2d::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        // The director's renderer draws nothing until it has its buffers; the context lives as long as
        // the process, so they are made once.
        static bool buffersMade = false;
        if (!buffersMade) renderer()->initGLView();
        buffersMade = true;
    }

    void TearDown() override {
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        cocos2d::GL::bindVAO(0);
        cocos2d::GL::enableVertexAttribs(0);
        cocos2d::GL::useProgram(0);
        cocos2d::RenderState::finalize();
        cocos2d::GL::invalidateStateCache();
        cctest::GLTest::TearDown();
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
