#pragma once

#include <GLES2/gl2.h>

#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "support/GLTestEnvironment.h"

// The shared headless context with the engine's GL state set up as the director sets it up: GPU
// capabilities gathered, the default render state block made, the state cache forgotten.
class RendererFixture : public cctest::GLTest {
protected:
    void SetUp() override {
        cctest::GLTest::SetUp();
        cocos2d::Director::getInstance();
        cocos2d::Configuration::getInstance()->gatherGPUInfo();
        cocos2d::RenderState::initialize();
        cocos2d::GL::invalidateStateCache();
    }

    void TearDown() override {
        // Objects a test autoreleased go now, as at the end of a frame.
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        cocos2d::GL::bindVAO(0);
        cocos2d::GL::enableVertexAttribs(0);
        cocos2d::GL::useProgram(0);
        cocos2d::RenderState::finalize();
        cocos2d::GL::invalidateStateCache();
        cctest::GLTest::TearDown();
    }

    static GLuint makeTexture() {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        return texture;
    }
};
