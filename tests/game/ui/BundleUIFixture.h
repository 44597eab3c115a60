#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "AppDelegate.h"
#include "DisplaySettings.h"
#include "Spinner.h"
#include "ViewMetrics.h"
#include "base/PoolManager.h"
#include "engine/ui/UIFixture.h"
#include "game/FreshGameState.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "support/SheetImageCache.h"
#include "support/ScopedEnv.h"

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
        DisplaySettings::isIPad = false;
        DisplaySettings::isIPad2Or3 = false;
        if (_kindSet) {
            if (_kind.has_value()) {
                cctest::setEnv("CC_DEVICE_KIND", _kind->c_str());
            } else {
                cctest::unsetEnv("CC_DEVICE_KIND");
            }
            _kindSet = false;
        }
        _device.reset();
        ViewMetrics::scaleFactor = _scale;
        ViewMetrics::fontScaleFactor = _fontScale;
        cocos2d::FileUtils::getInstance()->setSearchPaths(_searchPaths);
        UIFixture::TearDown();
    }

    // The window as the program's start-up fits it, through the launch's own code: the 480 x 320 design
    // without borders, the tablet flags, the content scale and sprite sheets the frame's height picks; a
    // tablet window is a device that says it is one (CC_DEVICE_KIND=tablet).
    void ShowAtWindowSize(int width, int height, bool tablet = false) {
        // A new process has made no text yet: the spinner a set-up asked about is made again, at the
        // scale the window picks.
        Spinner::DestroyInstance();
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        setFrameSize(width, height);
        surface()->layoutSubviews();
        glView()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        setDeviceKind(tablet ? "tablet" : "phone");
        // The device kind is the application's answer: a window without one asks a plain device.
        if (cocos2d::Application::getInstance() == nullptr) _device = std::make_unique<Device>();
        DisplaySettings::isIPad = false;
        DisplaySettings::isIPad2Or3 = false;
        cocos2d::SpriteFrameCache::destroyInstance();
        const SpriteSheetResolution resolution = AppDelegate::SetUpWindow(glView());
        AppDelegate::LoadSpriteSheets(resolution.folder, &cctest::SheetImageCache::addSpriteFramesWithFile);
        // What the launch's asset load adds once the login screen is due.
        for (const char* atlas : {"UIAtlas.plist", "BGAtlas.plist"})
            cctest::SheetImageCache::addSpriteFramesWithFile(atlas);
        // As the game's start sets its measures from the window.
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
    // The platform's answers to what kind of device this is, for screens shown without the game's
    // application.
    class Device : public cocos2d::Application {
    public:
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
    };

    void setDeviceKind(const char* kind) {
        if (!_kindSet) {
            const char* was = std::getenv("CC_DEVICE_KIND");
            _kind = was ? std::optional<std::string>(was) : std::nullopt;
            _kindSet = true;
        }
        cctest::setEnv("CC_DEVICE_KIND", kind);
    }

    std::vector<std::string> _searchPaths;
    std::optional<std::string> _kind;
    bool _kindSet = false;
    std::unique_ptr<Device> _device;
    float _scale = 1;
    float _fontScale = 1;
};
