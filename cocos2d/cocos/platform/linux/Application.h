#pragma once

#include <string>
#include <vector>

#include "platform/ApplicationProtocol.h"

NS_CC_BEGIN

// The one application object. The game derives its delegate from it and makes exactly one; the launch
// code calls run() once the GL view exists. Device answers come from this machine: the language from
// LANG, the platform as a phone (a tablet when CC_DEVICE_KIND=tablet), URLs through the desktop's opener.
class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;

    static Application* getInstance();

    // Calls applicationDidFinishLaunching and starts the display link only when it returns true.
    // Returns 0 either way.
    int run();

    void setAnimationInterval(float interval) override;
    LanguageType getCurrentLanguage() override;
    // At most two letters, in a buffer shared by all calls.
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override;
    // The bundle's short version string; empty when the bundle has none.
    std::string getVersion() override;
    // Hands the URL to the desktop's opener (xdg-open) as one argument, never through a shell; true
    // when the opener started. Without a display the URL is only recorded.
    bool openURL(const std::string& url) override;
    // Called after the screen turned; nothing depends on it here.
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight);

    // The short version string of the bundle this program ships as; set by the launch code.
    static void setBundleVersion(const std::string& version);
    // URLs a run without a display was asked to open.
    const std::vector<std::string>& getRecordedURLs() const { return _recordedURLs; }

    // The preferred language identifier, language-script-region ("pt-BR", "zh-Hant-US"), read from
    // LANG; "en" when LANG names no language.
    static std::string getPreferredLanguageIdentifier();

private:
    std::vector<std::string> _recordedURLs;
};

NS_CC_END
