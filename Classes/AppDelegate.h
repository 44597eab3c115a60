#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"
#include "platform/Application.h"

namespace cocos2d {
class GLView;
}

// The game's one application: registers the models, starts the game's services, assets and scene in
// a fixed order when the engine has finished launching, and enters the login 2.0 s later. It relays
// the background and foreground moves of the platform into the game.
class AppDelegate : public cocos2d::Application, public cocos2d::Ref {
public:
    // Services of parts not built yet, called at their place; harmless when empty.
    struct Links {
        // Makes the GL view when the launch code has not (false when none could be made).
        std::function<bool()> createGLView;
        std::function<bool()> isTabletModel;
    };
    static Links& GetLinks();

    static constexpr float kAssetsLoadedDelay = 2.0f;

    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void onAssetsLoaded(float dt);

    // The model factories, in the order start-up registers them.
    static void RegisterModelFactories();
    // The controllers of the states whose parts exist; the others stay empty until they do.
    static void InstallControllers();
    // Plugs the services that exist into the slots other parts left open for them.
    static void PlugServices();

    // Adds one sprite sheet's frames to the sprite-frame cache.
    using SheetLoader = std::function<void(const std::string& plist)>;
    // The window every screen is laid out for: the 480 x 320 design without borders over the frame, the
    // tablet flags of the device, the content scale and sprite sheets of the folder the frame's height
    // picks, and the fonts and sounds found by file name. Whatever shows the game's screens on a window
    // of its own fits it through here, so it draws them at the scale and with the art the game does;
    // without a loader the sheets go straight to the cache.
    static void FitWindow(cocos2d::GLView* view, const SheetLoader& addSheet = nullptr);

private:
    static void loadSpriteSheets(const std::string& folder, const SheetLoader& addSheet);
};
