#pragma once

#include <functional>
#include <string>

#include "SpriteSheetResolution.h"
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
    // The window as start-up sets it up: the 480 x 320 design without borders, the tablet flags and the
    // content scale the frame's height picks; the sprite sheets are those of the folder it returns.
    // Tests that draw at a window call these to draw as the program does.
    static SpriteSheetResolution SetUpWindow(cocos2d::GLView* view);
    // Adds one sprite sheet's frames to the sprite-frame cache; without one the sheets go straight to it.
    using SheetLoader = std::function<void(const std::string& plist)>;
    static void LoadSpriteSheets(const std::string& folder, const SheetLoader& addSheet = nullptr);
};
