#pragma once

#include <memory>

#include "base/Configuration.h"
#include "base/Director.h"
#include "platform/linux/GLContextProvider.h"

// One headless GL context for the whole benchmark program, made on first use with the director and
// the GPU limits read; null when this machine has no headless GL.
inline cocos2d::GLContextProvider* headlessContext() {
    static std::unique_ptr<cocos2d::GLContextProvider> gl = [] {
        auto provider = cocos2d::GLContextProvider::create(cocos2d::GLContextAttributes{}, "headless");
        if (provider) {
            provider->makeCurrent();
            cocos2d::Director::getInstance();
            cocos2d::Configuration::getInstance()->gatherGPUInfo();
        }
        return provider;
    }();
    return gl.get();
}
