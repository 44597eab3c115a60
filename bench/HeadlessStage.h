// A window of the given size with the director and an empty scene, made once per benchmark program;
// false when this machine has no headless GL.
#pragma once

#include <memory>

#include "2d/Scene.h"
#include "base/Director.h"
#include "platform/linux/GLContextProvider.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"

inline bool headlessStage(int width, int height) {
    static bool ready = [width, height] {
        cocos2d::GLContextAttributes attributes;
        attributes.width = width;
        attributes.height = height;
        static std::unique_ptr<cocos2d::GLContextProvider> gl =
            cocos2d::GLContextProvider::create(attributes, "headless");
        if (!gl) return false;
        gl->makeCurrent();
        cocos2d::GLSurfaceView* surface = cocos2d::GLSurfaceView::createWithProvider(gl.get());
        if (!surface) return false;
        surface->retain();
        cocos2d::GLViewImpl* view = cocos2d::GLViewImpl::createWithEAGLView(surface);
        if (!view) return false;
        cocos2d::Director* director = cocos2d::Director::getInstance();
        director->setOpenGLView(view);
        director->setProjection(cocos2d::Director::Projection::_2D);
        director->runWithScene(cocos2d::Scene::create());
        director->drawScene();
        return true;
    }();
    return ready;
}
