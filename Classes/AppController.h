#pragma once

#include <functional>
#include <map>
#include <string>

namespace cocos2d {
class GLView;
}

// The platform side of launching: makes the GL view, notes how the game was reached, starts the
// outside clients and runs the application; later relays the platform's lifecycle and notification
// callbacks into the game. The launch code calls these as the platform would.
class AppController {
public:
    using Payload = std::map<std::string, std::string>;

    // What the platform launched the game with: a tapped local or remote notification, or neither.
    struct LaunchOptions {
        const Payload* localNotification = nullptr;
        const Payload* remoteNotification = nullptr;
    };

    // The platform part of the view: a GL view made with the application's context attributes, with
    // one touch at a time; null when none can be made.
    using ViewMaker = std::function<cocos2d::GLView*()>;

    // Runs the application once the view is in place; false only when no view could be made.
    bool didFinishLaunching(const LaunchOptions& options, const ViewMaker& makeView);
    bool openURL(const std::string& url);
    void didBecomeActive();
    void didEnterBackground();
    void willEnterForeground();
    void didReceiveLocalNotification(const Payload& notification, bool appActive);
    void didReceiveRemoteNotification(const Payload& notification, bool appActive);
    void didRegisterForRemoteNotifications(const std::string& tokenDescription);
    void didFailToRegisterForRemoteNotifications(const std::string& error);

    // The token as stored: the description without its angle brackets and blanks.
    static std::string TokenFromDescription(const std::string& description);

private:
    void receiveNotification(int type, const Payload& notification, bool appActive);
    static void countPushStatus(const char* status);
};
