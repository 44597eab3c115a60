#include "support/EngineGLTest.h"

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"

namespace cctest {

void EngineGLTest::SetUp() {
    GLTest::SetUp();
    _director = cocos2d::Director::getInstance();
    _director->setClock([this](struct timeval* now) {
        *now = _now;
        return true;
    });
    _surface = cocos2d::GLSurfaceView::createWithProvider(&gl());
    ASSERT_NE(_surface, nullptr);
    _glView = cocos2d::GLViewImpl::createWithEAGLView(_surface);
    ASSERT_NE(_glView, nullptr);
    _director->setOpenGLView(_glView);
}

void EngineGLTest::TearDown() {
    if (_director) {
        // The purge happens on the tick after end(), as in the program.
        _director->end();
        _director->mainLoop();
        _director = nullptr;
    }
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    GLTest::TearDown();
}

void EngineGLTest::advanceClock(float seconds) {
    const long micros = static_cast<long>(seconds * 1000000.0f + 0.5f);
    _now.tv_usec += micros;
    _now.tv_sec += _now.tv_usec / 1000000;
    _now.tv_usec %= 1000000;
}

void EngineGLTest::stepFrame(float seconds) {
    advanceClock(seconds);
    _director->mainLoop();
}

}  // namespace cctest
