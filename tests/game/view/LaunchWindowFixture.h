#pragma once

// The engine over the shared GL context with its window set up by the program's own start-up code:
// the 480 x 320 design without borders and the content scale the window's height picks, then the
// display measures of its visible part. Boards, racks, canvases and panels are drawn here as the game
// draws them on the landscape windows it opens.

#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "DisplaySettings.h"
#include "SpriteSheetResolution.h"
#include "ViewMetrics.h"
#include "base/Director.h"
#include "math/Vec2.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "support/EngineGLTest.h"
#include "support/SheetImageCache.h"
#include "support/SpriteSheetFixture.h"

namespace viewtest {

struct Window {
    int width;
    int height;
};

// The landscape windows of `make run` and its sizes.
inline const std::vector<Window>& LaunchWindows() {
    static const std::vector<Window> windows = {{480, 320}, {960, 640}, {1136, 640}, {2048, 1536}};
    return windows;
}

inline std::string WindowName(const Window& w) {
    return std::to_string(w.width) + "x" + std::to_string(w.height);
}

class LaunchWindowFixture : public cctest::EngineGLTest {
protected:
    // Most checks here read nodes, tracks, records and the canvas's own textures, over many frames at
    // the largest windows; the tests that read the screen draw their frames on it (drawFramesSeen).
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        drawFramesUnseen();
    }
    void TearDown() override {
        _bundleAudio.reset();
        _bundleFonts.reset();
        ViewMetrics::scaleFactor = _scale;
        ViewMetrics::fontScaleFactor = _fontScale;
        if (director()) director()->setContentScaleFactor(1);
        cctest::EngineGLTest::TearDown();
    }

    void showAtWindow(const Window& w) {
        _scale = ViewMetrics::scaleFactor;
        _fontScale = ViewMetrics::fontScaleFactor;
        window = w;
        setFrameSize(w.width, w.height);
        surface()->layoutSubviews();
        glView()->setFrameSize(static_cast<float>(w.width), static_cast<float>(w.height));
        AppDelegate::SetUpWindow(glView());
        DisplaySettings::init();
        ViewMetrics::initScales();
    }

    // The same with the bundle's fonts and sounds on the search path and the sheets the window's height
    // picks (each decoded once a run).
    void showWithBundleArt(const Window& w) {
        _bundleFonts = std::make_unique<cctest::SearchPathScope>("fonts");
        _bundleAudio = std::make_unique<cctest::SearchPathScope>("audio");
        showAtWindow(w);
        AppDelegate::LoadSpriteSheets(SpriteSheetResolution::ForFrameHeight(static_cast<float>(w.height)).folder,
                                      &cctest::SheetImageCache::addSpriteFramesWithFile);
    }

    // The part of the design the window shows, in world points.
    cocos2d::Rect visibleRect() const { return glView()->getVisibleRect(); }

    // Where the window reports a touch at a world point: frame pixels, y up.
    cocos2d::Vec2 framePoint(const cocos2d::Vec2& world) const {
        const cocos2d::Rect viewport = glView()->getViewPortRect();
        return cocos2d::Vec2(world.x * glView()->getScaleX() + viewport.origin.x,
                             world.y * glView()->getScaleY() + viewport.origin.y);
    }

    // The same in the GL view's own touch coordinates: frame pixels, y down.
    cocos2d::Vec2 viewPoint(const cocos2d::Vec2& world) const {
        const cocos2d::Vec2 p = framePoint(world);
        return cocos2d::Vec2(p.x, static_cast<float>(window.height) - p.y);
    }

    Window window{480, 320};

private:
    float _scale = 1;
    float _fontScale = 1;
    std::unique_ptr<cctest::SearchPathScope> _bundleFonts;
    std::unique_ptr<cctest::SearchPathScope> _bundleAudio;
};

}  // namespace viewtest
