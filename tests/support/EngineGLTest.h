#pragma once

// The engine running over the shared headless context: a director with a GL view of the frame's
// size and a wall clock the test moves by hand.
//
//   class SceneTest : public cctest::EngineGLTest {};
//
//   TEST_F(SceneTest, Draws) {
//       director()->runWithScene(cocos2d::Scene::create());
//       stepFrame();                 // one display-link tick, 1/60 s after the previous one
//       advanceClock(0.5f);          // time passes without a frame
//   }
//
// The design resolution is the frame size until a test sets another. Each test starts and ends with
// fresh process state (support/FreshState.h): whatever director an earlier test left is purged, as the
// end of the program does, before the fixture is made; at the end the fingers the test left down are
// lifted (silently) and its director purged.

#include <sys/time.h>

#include <memory>

#include "support/GLTestEnvironment.h"
#include "support/UnseenFrameTarget.h"

namespace cocos2d {
class Director;
class GLSurfaceView;
class GLViewImpl;
}  // namespace cocos2d

namespace cctest {

class EngineGLTest : public GLTest {
protected:
    // Before the members of a derived fixture are made, which may already set up engine state (a search
    // path, a texture).
    EngineGLTest();
    void SetUp() override;
    void TearDown() override;

    cocos2d::Director* director() const { return _director; }
    cocos2d::GLViewImpl* glView() const { return _glView; }
    cocos2d::GLSurfaceView* surface() const { return _surface; }

    // For a test that ended the director itself.
    void forgetDirector() { _director = nullptr; }

    void advanceClock(float seconds);
    // Moves the clock by the given time and runs one tick of the frame loop.
    void stepFrame(float seconds = 1.0f / 60);
    // From now to the end of the test, frames run whole but draw into one pixel (UnseenFrameTarget.h):
    // for fixtures whose checks read nodes, state and taps, never the screen. A screen read after a frame
    // drawn unseen fails the test, as does a screen capture of one (it would save a picture of that one
    // pixel: the screen tables, whose sent drawing is captured, draw every frame on screen).
    void drawFramesUnseen();
    // From now on frames are drawn on screen again: for the tests of such a fixture that read the screen.
    void drawFramesSeen();

    struct timeval _now = {1000, 0};

private:
    cocos2d::Director* _director = nullptr;
    cocos2d::GLViewImpl* _glView = nullptr;
    cocos2d::GLSurfaceView* _surface = nullptr;
    std::unique_ptr<UnseenFrameTarget> _unseen;
};

}  // namespace cctest
