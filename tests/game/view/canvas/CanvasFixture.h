#pragma once

#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "game/FreshGameState.h"
#include "game/view/canvas/GLAndroidSurface.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"
#include "game/view/LaunchWindowFixture.h"
#include "support/EngineGLTest.h"
#include "support/GoldenImage.h"

// A canvas surface in a running scene at a chosen content scale, stepped frame by frame; or on a window
// set up as the program sets it up (showAtWindow).
class CanvasFixture : public viewtest::LaunchWindowFixture {
protected:
    // Render textures hand their render queues back to the director's renderer, so every node goes
    // before the director does.
    void TearDown() override {
        if (director()) {
            if (cocos2d::Scene* scene = director()->getRunningScene()) scene->removeAllChildren();
            director()->setContentScaleFactor(1);
        }
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        viewtest::LaunchWindowFixture::TearDown();
    }

    GLAndroidSurface* makeSurface(float scale, const cocos2d::Size& size = cocos2d::Size(120, 80)) {
        director()->setContentScaleFactor(scale);
        cocos2d::Scene* scene = director()->getRunningScene();
        if (scene) {
            scene->removeAllChildren();
        } else {
            scene = cocos2d::Scene::create();
            director()->runWithScene(scene);
            stepFrame();
        }
        GLAndroidSurface* surface = GLAndroidSurface::create(size);
        if (surface) scene->addChild(surface);
        stepFrame();
        return surface;
    }

    static cctest::RgbaImage toRgba(cocos2d::Image* image) {
        cctest::RgbaImage out;
        if (!image) return out;
        out.width = image->getWidth();
        out.height = image->getHeight();
        out.pixels.assign(image->getData(),
                          image->getData() + static_cast<size_t>(out.width) * out.height * 4);
        image->release();
        return out;
    }

    // Top row first: row y is surface y times the content scale.
    static cctest::RgbaImage read(cocos2d::RenderTexture* target) { return toRgba(target->newImage(true)); }
    // As uploaded: row y of the texture is row y of the pixel buffer.
    static cctest::RgbaImage readUploaded(cocos2d::RenderTexture* target) {
        return toRgba(target->newImage(false));
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) stepFrame();
    }
};
