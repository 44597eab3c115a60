#include "support/EngineGLTest.h"

#include <set>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/PoolManager.h"
#include "base/ScreenCapture.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "support/FreshState.h"

namespace cctest {

namespace {

// The finger slots of GL views are shared by the whole process: a finger a test leaves down would
// keep its slot and its id, and the same id pressed by a later test would be ignored. This view
// remembers every finger it was handed so that the fixture can lift the ones still down.
class FingerTrackingView : public cocos2d::GLViewImpl {
public:
    static FingerTrackingView* create(cocos2d::GLSurfaceView* surface) {
        auto* view = new FingerTrackingView();
        if (!view->initWithEAGLView(surface)) {
            delete view;
            return nullptr;
        }
        view->autorelease();
        return view;
    }

    void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) override {
        _fingers.insert(ids, ids + num);
        cocos2d::GLViewImpl::handleTouchesBegin(num, ids, xs, ys);
    }

    // Cancels the fingers still down without telling any listener: the test that pressed them is over.
    void liftFingersSilently() {
        std::vector<intptr_t> ids(_fingers.begin(), _fingers.end());
        _fingers.clear();
        if (ids.empty()) return;
        std::vector<float> zeros(ids.size(), 0.0f);
        auto* dispatcher = cocos2d::Director::getInstance()->getEventDispatcher();
        const bool enabled = dispatcher->isEnabled();
        dispatcher->setEnabled(false);
        handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), zeros.data(), zeros.data());
        dispatcher->setEnabled(enabled);
    }

private:
    std::set<intptr_t> _fingers;
};

}  // namespace

EngineGLTest::EngineGLTest() {
    startFresh();
}

void EngineGLTest::SetUp() {
    GLTest::SetUp();
    _director = cocos2d::Director::getInstance();
    _director->setClock([this](struct timeval* now) {
        *now = _now;
        return true;
    });
    _surface = cocos2d::GLSurfaceView::createWithProvider(&gl());
    ASSERT_NE(_surface, nullptr);
    auto* view = FingerTrackingView::create(_surface);
    ASSERT_NE(view, nullptr);
    // Kept past the director's purge, which a test may cause itself, to lift its fingers at the end.
    view->retain();
    _glView = view;
    _director->setOpenGLView(_glView);
}

void EngineGLTest::TearDown() {
    _unseen.reset();
    lastFrameUnseen = false;
    if (_glView) {
        static_cast<FingerTrackingView*>(_glView)->liftFingersSilently();
        _glView->release();
        _glView = nullptr;
    }
    _director = nullptr;
    startFresh();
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
    if (!_unseen) {
        _director->mainLoop();
        lastFrameUnseen = false;
        return;
    }
    // A capture still being saved was taken of a frame drawn earlier.
    const bool savingBefore = cocos2d::utils::isScreenCaptureBeingSaved();
    _unseen->bind();
    _director->mainLoop();
    glBindFramebuffer(GL_FRAMEBUFFER, gl().getDefaultFramebuffer());
    lastFrameUnseen = true;
    EXPECT_FALSE(!savingBefore && cocos2d::utils::isScreenCaptureBeingSaved())
        << "a screen capture of a frame drawn unseen";
}

void EngineGLTest::drawFramesUnseen() {
    auto target = std::make_unique<UnseenFrameTarget>();
    // Without a complete target every frame is drawn on screen, as before.
    if (target->ready()) _unseen = std::move(target);
}

void EngineGLTest::drawFramesSeen() {
    _unseen.reset();
}

}  // namespace cctest
