#pragma once

#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "SpriteSheetResolution.h"
#include "ViewMetrics.h"
#include "engine/ui/UIFixture.h"
#include "game/FreshGameState.h"
#include "platform/FileUtils.h"
#include "support/SheetImageCache.h"

// Widgets of the game in a running scene, over the bundle the build made: the sprite sheets of the
// medium screen size loaded, the bundle's fonts found by file name, the display measures taken from
// the 480 x 320 frame.
class BundleUIFixture : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto* files = cocos2d::FileUtils::getInstance();
        _searchPaths = files->getSearchPaths();
        files->addSearchPath("fonts");
        loadSheetsWithout("");
        _scale = ViewMetrics::scaleFactor;
        _fontScale = ViewMetrics::fontScaleFactor;
        DisplaySettings::init();
        ViewMetrics::initScales();
    }
    void TearDown() override {
        cocos2d::SpriteFrameCache::destroyInstance();
        ViewMetrics::scaleFactor = _scale;
        ViewMetrics::fontScaleFactor = _fontScale;
        cocos2d::FileUtils::getInstance()->setSearchPaths(_searchPaths);
        UIFixture::TearDown();
    }

    // The window as the application sets it up: the 480 x 320 design without borders, the sprite sheets
    // of the folder and content scale the frame height picks.
    void ShowAtWindowSize(int width, int height) {
        setFrameSize(width, height);
        surface()->layoutSubviews();
        glView()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        glView()->setDesignResolutionSize(480, 320, cocos2d::ResolutionPolicy::NO_BORDER);
        const SpriteSheetResolution resolution =
            SpriteSheetResolution::ForFrameHeight(static_cast<float>(height));
        director()->setContentScaleFactor(resolution.contentScaleFactor);
        cocos2d::SpriteFrameCache::destroyInstance();
        for (const char* sheet : {"UI.plist", "more_ui.plist", "LoadScreen.plist", "Graphic.plist"})
            cctest::SheetImageCache::addSpriteFramesWithFile(resolution.folder + sheet);
        for (const char* atlas : {"UIAtlas.plist", "BGAtlas.plist"})
            cctest::SheetImageCache::addSpriteFramesWithFile(atlas);
        DisplaySettings::init();
        ViewMetrics::initScales();
    }

    // A damaged bundle: the sprite-frame cache holds every sheet but the one named.
    static void loadSheetsWithout(const std::string& missing) {
        cocos2d::SpriteFrameCache::destroyInstance();
        for (const char* sheet : {"SpriteSheets/768x1024/UI.plist", "SpriteSheets/768x1024/more_ui.plist",
                                  "SpriteSheets/768x1024/LoadScreen.plist", "UIAtlas.plist"}) {
            if (sheet != missing) cctest::SheetImageCache::addSpriteFramesWithFile(sheet);
        }
    }

private:
    std::vector<std::string> _searchPaths;
    float _scale = 1;
    float _fontScale = 1;
};
