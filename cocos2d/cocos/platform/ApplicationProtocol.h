#pragma once

#include <string>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Languages the application shell tells apart, by the number the game stores.
enum class LanguageType {
    ENGLISH = 0,
    CHINESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE,
    HUNGARIAN,
    PORTUGUESE,
    ARABIC,
    NORWEGIAN,
    POLISH,
    TURKISH,
    UKRAINIAN,
    ROMANIAN,
    BULGARIAN,
    DANISH,
    SWEDISH,
    CHINESE_TRADITIONAL,
};

// What the game's application delegate implements and what the platform answers about the device.
class ApplicationProtocol {
public:
    // Platform numbers; this shell answers OS_IPHONE or OS_IPAD.
    enum class Platform {
        OS_WINDOWS = 0,
        OS_LINUX = 1,
        OS_MAC = 2,
        OS_ANDROID = 3,
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    // Destroys the script-engine manager and then the autorelease pool manager.
    virtual ~ApplicationProtocol();

    // The game sets up the director and its first scene; the frame loop starts only on true.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float interval) = 0;
    // The game sets the GL context attributes here (GLView::setGLContextAttrs).
    virtual void initGLContextAttrs() {}
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual std::string getVersion() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

NS_CC_END
