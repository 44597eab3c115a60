#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "platform/Image.h"
#include "platform/linux/GLViewImpl.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/EngineGLTest.h"

// Widgets in a running scene of the 480 x 320 headless frame (2D projection: one point is one pixel,
// origin at the bottom left). Touches go through the GL view as a finger's would; the helpers take
// window points with y up and turn them into view coordinates.
class UIFixture : public cctest::EngineGLTest {
protected:
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        director()->setProjection(cocos2d::Director::Projection::_2D);
        _scene = cocos2d::Scene::create();
        director()->runWithScene(_scene);
        stepFrame();
    }
    void TearDown() override {
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        cctest::EngineGLTest::TearDown();
    }

    cocos2d::Scene* scene() const { return _scene; }

    void down(float x, float y, intptr_t id = 0) { send(&cocos2d::GLView::handleTouchesBegin, x, y, id); }
    void move(float x, float y, intptr_t id = 0) { send(&cocos2d::GLView::handleTouchesMove, x, y, id); }
    void up(float x, float y, intptr_t id = 0) { send(&cocos2d::GLView::handleTouchesEnd, x, y, id); }
    void cancel(float x, float y, intptr_t id = 0) { send(&cocos2d::GLView::handleTouchesCancel, x, y, id); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    // A texture of the given pixels (RGBA, top row first), cached under the key.
    cocos2d::Texture2D* texture(const std::string& key, int width, int height, const std::vector<uint8_t>& rgba) {
        cocos2d::Image image;
        EXPECT_TRUE(image.initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8, false));
        return director()->getTextureCache()->addImage(&image, key);
    }

    // The pixel at window point (x, y), y up.
    static const uint8_t* pixel(const cctest::RgbaImage& frame, int x, int y) {
        return frame.at(x, frame.height - 1 - y);
    }
    static bool isColor(const cctest::RgbaImage& frame, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t* p = pixel(frame, x, y);
        return p[0] == r && p[1] == g && p[2] == b;
    }

private:
    void send(void (cocos2d::GLView::*handler)(int, intptr_t[], float[], float[]), float x, float y, intptr_t id) {
        float vx = x, vy = 320 - y;
        (glView()->*handler)(1, &id, &vx, &vy);
    }

    cocos2d::Scene* _scene = nullptr;
};
