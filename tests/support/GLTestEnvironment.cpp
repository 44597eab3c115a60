#include "support/GLTestEnvironment.h"

namespace cctest {

cocos2d::GLContextProvider* GLTestEnvironment::get() {
    // Made once and kept to the end of the process: making a context costs far more than a test.
    static cocos2d::GLContextProvider* const provider = [] {
        cocos2d::GLContextAttributes attributes;
        attributes.width = kDefaultWidth;
        attributes.height = kDefaultHeight;
        attributes.title = "tests";
        return cocos2d::GLContextProvider::create(attributes, "headless").release();
    }();
    return provider;
}

void GLTest::SetUp() {
    _gl = GLTestEnvironment::get();
    ASSERT_NE(_gl, nullptr) << "no headless OpenGL ES 2.0 context";
    ASSERT_TRUE(_gl->makeCurrent());
    while (glGetError() != GL_NO_ERROR) {
    }
    setFrameSize(GLTestEnvironment::kDefaultWidth, GLTestEnvironment::kDefaultHeight);
    _gl->setTextInputActive(false);
    drainEvents();
    // Only what the clear depends on is reset; other GL state is the tests' (and the state cache's) own.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFF);
    glClearColor(0, 0, 0, 0);
    glClearDepthf(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GLTest::drainEvents() {
    cocos2d::GLInputListener ignore;
    _gl->pollEvents(ignore);
}

void GLTest::TearDown() {
    if (_gl == nullptr) return;
    // Events a test injected but never polled must not reach the next test.
    drainEvents();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the test left a GL error behind";
}

void GLTest::setFrameSize(int width, int height) {
    _gl->setFrameSize(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, _gl->getDefaultFramebuffer());
    glViewport(0, 0, width, height);
}

RgbaImage GLTest::readFrame() {
    EXPECT_FALSE(lastFrameUnseen) << "the last frame was drawn unseen: the screen does not show it";
    RgbaImage image;
    image.width = _gl->getFrameWidth();
    image.height = _gl->getFrameHeight();
    image.pixels = _gl->readPixels();
    return image;
}

::testing::AssertionResult GLTest::matchesGolden(const std::string& name, int tolerance) {
    return matchesGoldenImage(readFrame(), name, tolerance);
}

}  // namespace cctest
