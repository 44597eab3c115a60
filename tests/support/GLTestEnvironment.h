#pragma once

// Shared OpenGL ES 2.0 for tests: one headless context per test process, made once through the same
// backend table the application uses, and current for every test that derives from GLTest.
//
//   #include "support/GLTestEnvironment.h"
//
//   class SpriteTest : public cctest::GLTest {};
//
//   TEST_F(SpriteTest, DrawsRedSquare) {
//       // At the start of every test the frame is 480 x 320, its frame buffer bound, the viewport
//       // covering it, cleared to transparent black (depth 1, stencil 0), no input event pending and
//       // text input off. Other GL state is left as the previous test left it.
//       // setFrameSize() changes the size for one test.
//       ... draw with GL ES 2.0 ...
//       EXPECT_TRUE(matchesGolden("sprite_red_square"));   // tests/data/golden/sprite_red_square.png
//   }
//
// readFrame() gives the frame as RGBA, top row first (see GoldenImage.h for the comparison helpers).
// A failed comparison writes the actual image to golden-actual/<name>.png under the test's working
// folder (the build folder of the test under CTest). A missing golden fails the same way; review
// the written image by eye, then copy it to tests/data/golden/. Running with CC_UPDATE_GOLDEN=1
// writes the actual images into tests/data/golden/ instead of comparing.
// Golden images must come from this headless path only: it is byte-identical across machines.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/linux/GLContextProvider.h"
#include "support/GoldenImage.h"

namespace cctest {

class GLTestEnvironment {
public:
    static constexpr int kDefaultWidth = 480;
    static constexpr int kDefaultHeight = 320;

    // The process's context; null when no headless context can be made (the test then fails).
    static cocos2d::GLContextProvider* get();
};

class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    cocos2d::GLContextProvider& gl() { return *_gl; }
    // Resizes the frame for this test (the next test starts at the default size again).
    void setFrameSize(int width, int height);
    RgbaImage readFrame();
    ::testing::AssertionResult matchesGolden(const std::string& name,
                                             int tolerance = kDefaultGoldenTolerance);

    // The last frame was drawn into one pixel (EngineGLTest::drawFramesUnseen): the screen does not
    // hold it.
    bool lastFrameUnseen = false;

private:
    void drainEvents();

    cocos2d::GLContextProvider* _gl = nullptr;
};

}  // namespace cctest
